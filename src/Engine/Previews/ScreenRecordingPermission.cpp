/*
 * Decides what a permission request should do in a function without side effects, then carries
 * that out against the capture service and the stored preference.
 */
#include "Engine/Previews/ScreenRecordingPermission.h"

#include "Settings/Preferences.h"

namespace ScreenRecordingPermission {

RequestActions requestActions(bool granted, bool requestedBefore) {
    if (granted) return {false, true};
    return {true, requestedBefore};
}

RequestActions request(Platform::ScreenCapture& capture, Preferences& preferences,
                       const std::function<void()>& openSettings) {
    const bool granted = capture.hasAccess();
    // Read before the flag is set below; otherwise the first request would already open the
    // settings page.
    const bool before = preferences.screenRecordingRequestedBefore();
    const RequestActions actions = requestActions(granted, before);
    if (actions.askSystem) {
        capture.requestAccess();
        preferences.setScreenRecordingRequestedBefore(true);
    }
    if (actions.openSettings && openSettings) openSettings();
    return actions;
}

} // namespace ScreenRecordingPermission
