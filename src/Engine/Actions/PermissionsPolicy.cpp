/*
 * Compares the grants of each check with the remembered ones to find a withdrawal. Both values are
 * stored on every path, so after (true, true) a first poll(false, false) returns the Accessibility
 * page and a second returns none.
 */
#include "Engine/Actions/PermissionsPolicy.h"

std::optional<PermissionsPage> PermissionsPolicy::poll(bool accessibility, bool screenRecording) {
    if (screenRecording) screenRecordingDeclined = false;
    if (lastAccessibility == true && !accessibility) {
        lastAccessibility = false;
        lastScreenRecording = screenRecording;
        return PermissionsPage::accessibility;
    }
    const std::optional<bool> oldScreenRecording = lastScreenRecording;
    lastAccessibility = accessibility;
    if (oldScreenRecording == true && !screenRecording) {
        lastScreenRecording = false;
        return PermissionsPage::screenRecording;
    }
    lastScreenRecording = screenRecording;
    return std::nullopt;
}
