#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "Platform/X11/DesktopEntry.h"

/// What an app started from a bar inherits: the folder it starts in and its environment, as a
/// desktop's launcher would hand them, not as this process happens to run.
namespace Platform::X11::AppLaunch {

/// Whether an environment entry ("NAME=value") is one a person sets for Tavrelin alone: the
/// platform plugin Qt is told to use (QT_QPA_PLATFORM) and every TAVRELIN_ variable.
bool isOwnVariable(std::string_view entry);

/// The entries of `environment` (a null-ended list, as `environ`) that are not Tavrelin's own, in
/// their order, with PWD naming `workingFolder`, the folder the app starts in (a shell and the
/// programs that trust PWD would otherwise take Tavrelin's folder for theirs), and no OLDPWD (`cd -`
/// would lead into a folder of Tavrelin's).
std::vector<std::string> environment(const char* const* environment, const std::string& workingFolder);

/// The folder an app starts in: its entry's working folder (Path=) when that is an absolute path to
/// a folder, else `home` when that is one, else "/".
std::string workingFolder(const DesktopEntry& entry, const std::string& home);

} // namespace Platform::X11::AppLaunch
