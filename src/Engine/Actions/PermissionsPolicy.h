#pragma once
#include <optional>

#include "Engine/Actions/PermissionsPage.h"

/// What the permission watch remembers between checks, and the decision which page of the
/// Permissions window a withdrawn grant reopens.
struct PermissionsPolicy {
    bool onboardingCompleted = false;
    /// The user chose to go on without previews; only recorded.
    bool screenRecordingDeclined = false;
    std::optional<bool> lastAccessibility;
    std::optional<bool> lastScreenRecording;

    bool operator==(const PermissionsPolicy&) const = default;

    /// Takes the grants of this check and returns the page to reopen, if one was lost. A grant
    /// never seen as given reports nothing; when both go at once only Accessibility is reported
    /// and the Screen Recording loss is recorded silently. A Screen Recording grant clears
    /// `screenRecordingDeclined`.
    std::optional<PermissionsPage> poll(bool accessibility, bool screenRecording);
};
