#include "UI/Permissions/PermissionsText.h"

namespace PermissionsText {

const std::vector<std::pair<std::string, std::string>>& promises() {
    static const std::vector<std::pair<std::string, std::string>> list{
        {"photo", "Window pictures stay in memory and are never saved."},
        {"mic.slash", "It never records audio and never reads what you type."},
        {"hand.raised", "You can revoke any permission at any time in System Settings."},
    };
    return list;
}

std::string manualInstructions(Platform::SettingsPane pane) {
    const std::string page =
        pane == Platform::SettingsPane::accessibility ? "Accessibility" : "Screen Recording";
    return "System Settings could not be opened from here. Open your system's settings yourself, go to "
           "Privacy & Security, then " +
           page + ", and turn on Tavrelin.";
}

} // namespace PermissionsText
