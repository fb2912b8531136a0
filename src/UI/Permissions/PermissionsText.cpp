/*
 * Picks and assembles the window's sentences from the desktop's wording, holding no state, so each
 * result depends on the arguments alone.
 */
#include "UI/Permissions/PermissionsText.h"

namespace PermissionsText {

std::vector<std::pair<std::string, std::string>> promises(const Platform::DesktopWords& words) {
    std::vector<std::pair<std::string, std::string>> list{
        {"photo", "Window pictures stay in memory and are never saved."},
        {"mic.slash", "It never records audio and never reads what you type."},
        {"hand.raised", words.text(Platform::Phrase::revokeAnyTimePromise)},
    };
    // An empty text means this desktop leaves the statement out; dropping it here spares the page
    // a row with a symbol and no words.
    std::erase_if(list, [](const auto& promise) { return promise.second.empty(); });
    return list;
}

std::string manualInstructions(Platform::SettingsPane pane, const Platform::DesktopWords& words) {
    return words.text(pane == Platform::SettingsPane::accessibility
                          ? Platform::Phrase::accessibilityManualSteps
                          : Platform::Phrase::screenRecordingManualSteps);
}

std::string doneSubtitle(const Platform::DesktopWords& words, bool statusAreaShown,
                         const std::string& startCommand) {
    if (statusAreaShown) return words.text(Platform::Phrase::permissionsDoneSubtitle);
    // The options follow the command directly: with "tavrelin" the sentence ends "run the command
    // tavrelin --permissions."
    return "This is the current status of your permissions. This desktop has no status area to show the "
           "Tavrelin icon in, so to open this window again, run the command " +
           startCommand + " --permissions.";
}

} // namespace PermissionsText
