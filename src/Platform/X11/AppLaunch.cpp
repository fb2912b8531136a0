/*
 * Prepares what a launched app inherits: `workingFolder` picks the start folder, and its result is
 * meant to be passed to `environment`, so that PWD agrees with it.
 */
#include "Platform/X11/AppLaunch.h"

#include <filesystem>
#include <utility>

namespace Platform::X11::AppLaunch {

namespace {
bool isFolder(const std::string& path) {
    // The error_code overload reports failure as false instead of throwing. Relative paths are
    // refused, as they would resolve against this process's current folder.
    std::error_code ec;
    return !path.empty() && path.front() == '/' && std::filesystem::is_directory(path, ec);
}
} // namespace

bool isOwnVariable(std::string_view entry) {
    // Without a '=' find gives npos and the whole entry is taken as the name.
    const std::string_view name = entry.substr(0, entry.find('='));
    return name == "QT_QPA_PLATFORM" || name.starts_with("TAVRELIN_");
}

std::vector<std::string> environment(const char* const* environment, const std::string& workingFolder) {
    std::vector<std::string> out;
    bool pwd = false;
    for (const char* const* e = environment; e && *e; ++e) {
        if (isOwnVariable(*e)) continue;
        // A fresh start has no folder it was in before, as a shell starts without one.
        if (std::string_view(*e).starts_with("OLDPWD=")) continue;
        if (std::string_view(*e).starts_with("PWD=")) {
            // The first PWD is replaced in place and later ones are dropped; with the append after
            // the loop, the result holds exactly one.
            if (!std::exchange(pwd, true)) out.push_back("PWD=" + workingFolder);
            continue;
        }
        out.emplace_back(*e);
    }
    if (!pwd) out.push_back("PWD=" + workingFolder);
    return out;
}

std::string workingFolder(const DesktopEntry& entry, const std::string& home) {
    if (isFolder(entry.workingFolder)) return entry.workingFolder;
    if (isFolder(home)) return home;
    return "/";
}

} // namespace Platform::X11::AppLaunch
