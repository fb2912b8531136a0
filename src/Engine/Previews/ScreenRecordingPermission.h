#pragma once
#include <functional>

#include "Platform/Defaults.h"
#include "Platform/ScreenCapture.h"

/// Asking for the Screen Recording permission: the first request only lets the
/// system prompt; a later one while still refused prompts again and opens the
/// system's settings page, where the user can grant it by hand; a request while
/// granted only opens that page.
namespace ScreenRecordingPermission {

/// Standard defaults key: whether the system was asked before.
inline constexpr const char* requestedBeforeKey = "screenRecordingRequestedBefore";

struct RequestActions {
    bool askSystem = false;
    bool openSettings = false;
    bool operator==(const RequestActions&) const = default;
};

RequestActions requestActions(bool granted, bool requestedBefore);

/// Performs one request: reads access and the stored flag first, asks the
/// system and stores the flag when not granted, and calls `openSettings` when
/// the rule says so. Main thread.
RequestActions request(Platform::ScreenCapture& capture, Platform::Defaults& standardDefaults,
                       const std::function<void()>& openSettings);

} // namespace ScreenRecordingPermission
