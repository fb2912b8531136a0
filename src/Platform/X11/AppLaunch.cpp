#include "Platform/X11/AppLaunch.h"

#include <filesystem>

namespace Platform::X11::AppLaunch {

namespace {
bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && path.front() == '/' && std::filesystem::is_directory(path, ec);
}
} // namespace

bool isOwnVariable(std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    return name == "QT_QPA_PLATFORM" || name.starts_with("TAVRELIN_");
}

std::vector<std::string> environment(const char* const* environment) {
    std::vector<std::string> out;
    for (const char* const* e = environment; e && *e; ++e)
        if (!isOwnVariable(*e)) out.emplace_back(*e);
    return out;
}

std::string workingFolder(const DesktopEntry& entry, const std::string& home) {
    if (isFolder(entry.workingFolder)) return entry.workingFolder;
    if (isFolder(home)) return home;
    return "/";
}

} // namespace Platform::X11::AppLaunch
