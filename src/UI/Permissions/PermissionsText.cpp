#include "UI/Permissions/PermissionsText.h"

namespace PermissionsText {

std::vector<std::pair<std::string, std::string>> promises(const Platform::DesktopWords& words) {
    std::vector<std::pair<std::string, std::string>> list{
        {"photo", "Window pictures stay in memory and are never saved."},
        {"mic.slash", "It never records audio and never reads what you type."},
        {"hand.raised", words.text(Platform::Phrase::revokeAnyTimePromise)},
    };
    std::erase_if(list, [](const auto& promise) { return promise.second.empty(); });
    return list;
}

std::string manualInstructions(Platform::SettingsPane pane, const Platform::DesktopWords& words) {
    return words.text(pane == Platform::SettingsPane::accessibility
                          ? Platform::Phrase::accessibilityManualSteps
                          : Platform::Phrase::screenRecordingManualSteps);
}

} // namespace PermissionsText
