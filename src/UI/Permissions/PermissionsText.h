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

} // namespace PermissionsText
