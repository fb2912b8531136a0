#include "Platform/Posix/UserDirs.h"

#include "Platform/Posix/OsRelease.h"
#include "Platform/Support/InputLimits.h"

namespace Platform::Posix::UserDirs {

namespace {
// The file holds a handful of lines; anything far larger is not one.
constexpr std::size_t largestFile = 64 * 1024;
} // namespace

std::map<std::string, std::string> parse(const std::string& text, const std::string& home) {
    std::map<std::string, std::string> folders;
    // The same shell assignments as an os-release file: quotes and backslash escapes undone.
    for (const auto& [key, raw] : OsRelease::parse(text)) {
        if (key.size() <= 8 || !key.starts_with("XDG_") || !key.ends_with("_DIR")) continue;
        std::string path;
        if (raw == "$HOME" || raw.starts_with("$HOME/")) {
            path = (home == "/" ? std::string() : home) + raw.substr(5);
            if (path.empty()) path = "/";
        } else if (raw.starts_with("/"))
            path = raw;
        else
            continue;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        folders[key.substr(4, key.size() - 8)] = path;
    }
    return folders;
}

std::map<std::string, std::string> read(const std::string& configHome, const std::string& home) {
    const auto file = InputLimits::readFile(configHome + "/user-dirs.dirs", largestFile);
    if (file.status != InputLimits::FileContents::Status::read) return {};
    return parse(file.text, home);
}

} // namespace Platform::Posix::UserDirs
