#include "Platform/X11/X11FileSystem.h"

#include <filesystem>

#include "Platform/X11/X11AppBundles.h"

namespace Platform::X11 {

std::string X11FileSystem::displayName(const std::string& path) const {
    namespace fs = std::filesystem;
    // Entries are a few kilobytes; anything larger is not read as one.
    constexpr std::uintmax_t largestEntry = 1 << 20;
    std::error_code ec;
    if (path.ends_with(".desktop") && fs::is_regular_file(path, ec) &&
        fs::file_size(path, ec) <= largestEntry && !ec)
        if (auto entry = X11AppBundles::readEntry(path); entry && !entry->name.empty()) return entry->name;
    return PosixFileSystem::displayName(path);
}

} // namespace Platform::X11
