#pragma once
#include <string>

namespace PinnedSettingsRules {

/// Whether `path` names an app bundle inside an Applications folder (or a subfolder of one). The path
/// is taken with its "." and ".." components resolved, so "/Applications/../tmp/X.app" is refused.
bool isAllowedPick(const std::string& path, const std::string& home);

/// `path` with repeated slashes, "." and ".." components removed, without a trailing slash.
std::string lexicallyNormal(const std::string& path);

} // namespace PinnedSettingsRules
