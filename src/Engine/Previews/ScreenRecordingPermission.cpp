#include "Engine/Previews/ScreenRecordingPermission.h"

namespace ScreenRecordingPermission {

RequestActions requestActions(bool granted, bool requestedBefore) {
    if (granted) return {false, true};
    return {true, requestedBefore};
}

RequestActions request(Platform::ScreenCapture& capture, Platform::Defaults& standardDefaults,
                       const std::function<void()>& openSettings) {
    const bool granted = capture.hasAccess();
    const bool before = standardDefaults.object(requestedBeforeKey).asBool().value_or(false);
    const RequestActions actions = requestActions(granted, before);
    if (actions.askSystem) {
        capture.requestAccess();
        standardDefaults.set(requestedBeforeKey, Platform::PlistValue(true));
    }
    if (actions.openSettings && openSettings) openSettings();
    return actions;
}

} // namespace ScreenRecordingPermission
