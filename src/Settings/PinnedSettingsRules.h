#pragma once
#include <string>

#include "Platform/SystemLocations.h"

namespace PinnedSettingsRules {

/// Whether `path` names an app bundle inside an Applications folder (or a subfolder of one). The path
/// is taken with its "." and ".." components resolved, so "/Applications/../tmp/X.app" is refused.
bool isAllowedPick(const std::string& path, const Platform::SystemLocations& places);
/// The same for the table of a user whose home is `home`.
bool isAllowedPick(const std::string& path, const std::string& home);

/// `path` with repeated slashes, "." and ".." components removed, without a trailing slash.
std::string lexicallyNormal(const std::string& path);

} // namespace PinnedSettingsRules
