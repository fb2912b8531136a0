#pragma once
#include <functional>

#include "Platform/ScreenCapture.h"

class Preferences;

/// Asking for the Screen Recording permission: the first request only lets the
/// system prompt; a later one while still refused prompts again and opens the
/// system's settings page, where the user can grant it by hand; a request while
/// granted only opens that page.
namespace ScreenRecordingPermission {

struct RequestActions {
    bool askSystem = false;
    bool openSettings = false;
    bool operator==(const RequestActions&) const = default;
};

RequestActions requestActions(bool granted, bool requestedBefore);

/// Performs one request: reads access and whether the system was asked before, asks the
/// system and notes that when not granted, and calls `openSettings` when the rule says so.
/// Main thread.
RequestActions request(Platform::ScreenCapture& capture, Preferences& preferences,
                       const std::function<void()>& openSettings);

} // namespace ScreenRecordingPermission
