#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Base/DesktopWords.h"
#include "Platform/SettingsPane.h"

/// Fixed texts of the Permissions window.
namespace PermissionsText {

/// The privacy statements of the welcome page, each with its symbol; those the desktop leaves out
/// are not listed.
std::vector<std::pair<std::string, std::string>> promises(const Platform::DesktopWords& words);

/// How to reach a settings page by hand, for a desktop where it cannot be opened for the user.
std::string manualInstructions(Platform::SettingsPane pane, const Platform::DesktopWords& words);

/// The last page's word on opening the window again: from the status menu where a status area
/// shows it, else with `startCommand` (as a person types it) and "--permissions", on any desktop.
std::string doneSubtitle(const Platform::DesktopWords& words, bool statusAreaShown,
                         const std::string& startCommand);

} // namespace PermissionsText
