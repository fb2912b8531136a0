#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Platform/SettingsPane.h"

/// Fixed texts of the Permissions window.
namespace PermissionsText {

/// The privacy statements of the welcome page, each with its symbol.
const std::vector<std::pair<std::string, std::string>>& promises();

/// How to reach a settings page by hand, for a desktop where it cannot be opened for the user.
std::string manualInstructions(Platform::SettingsPane pane);

} // namespace PermissionsText
