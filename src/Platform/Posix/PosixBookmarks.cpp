#include "Platform/Posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>
#include <cstring>
#include <deque>

// Bookmarks of the POSIX file system: the path, device and inode of an item, and its birth time where
// the file system records one, so that an inode reused by a new item after a deletion is not taken for
// the old one. A moved item is looked for near where it was, so resolving stays cheap enough for the
// main thread.

namespace Platform {

namespace {

const std::string magic = "tavrelin-bookmark-1";
// How far above the old place, and how many entries at most, a search for a moved item looks.
constexpr int ancestorLevels = 2;
constexpr int entryBudget = 4000;

struct Identity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    /// Nanoseconds since 1970; 0 when the file system records no birth time.
    long long birth = 0;

    bool sameItem(const Identity& other) const {
        return device == other.device && inode == other.inode &&
               (birth == 0 || other.birth == 0 || birth == other.birth);
    }
};

struct Bookmark {
    Identity identity;
    std::string path;
};

std::optional<Identity> identityOf(const std::string& path, bool followLinks) {
    struct statx sx {};
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (statx(AT_FDCWD, path.c_str(), flags, STATX_INO | STATX_BTIME, &sx) != 0) return std::nullopt;
    Identity id;
    id.device = (static_cast<unsigned long long>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    id.inode = sx.stx_ino;
    if (sx.stx_mask & STATX_BTIME) id.birth = sx.stx_btime.tv_sec * 1000000000LL + sx.stx_btime.tv_nsec;
    return id;
}

std::optional<Bookmark> parse(const std::vector<std::uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    if (text.compare(0, magic.size() + 1, magic + "\n") != 0) return std::nullopt;
    size_t at = magic.size() + 1;
    auto number = [&](auto& out) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + end, out);
        if (ec != std::errc() || ptr != text.data() + end) return false;
        at = end + 1;
        return true;
    };
    Bookmark b;
    if (!number(b.identity.device) || !number(b.identity.inode) || !number(b.identity.birth))
        return std::nullopt;
    b.path = text.substr(at);
    if (b.path.empty() || b.path.front() != '/') return std::nullopt;
    return b;
}

bool holds(const std::string& path, const Bookmark& b) {
    auto id = identityOf(path, true);
    return id && id->sameItem(b.identity);
}

std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

/// Breadth-first search below `root` (not following symbolic links) for the bookmarked inode.
std::optional<std::string> search(const std::string& root, int maxDepth, const Bookmark& b, int& budget) {
    std::deque<std::pair<std::string, int>> folders{{root, 0}};
    while (!folders.empty() && budget > 0) {
        auto [folder, depth] = folders.front();
        folders.pop_front();
        DIR* dir = opendir(folder.c_str());
        if (!dir) continue;
        while (dirent* e = readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            if (--budget <= 0) break;
            const std::string path = (folder == "/" ? "" : folder) + "/" + e->d_name;
            auto id = identityOf(path, false);
            if (!id) continue;
            if (id->sameItem(b.identity)) {
                closedir(dir);
                return path;
            }
            if (e->d_type == DT_DIR && depth + 1 < maxDepth) folders.emplace_back(path, depth + 1);
        }
        closedir(dir);
    }
    return std::nullopt;
}

} // namespace

bool PosixFileSystem::isDirectory(const std::string& path) const {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::vector<std::uint8_t>> PosixFileSystem::bookmark(const std::string& path) const {
    if (path.empty() || path.front() != '/') return std::nullopt;
    const auto id = identityOf(path, true);
    if (!id) return std::nullopt;
    const std::string text = magic + "\n" + std::to_string(id->device) + "\n" + std::to_string(id->inode) +
                             "\n" + std::to_string(id->birth) + "\n" + path;
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::optional<std::string> PosixFileSystem::resolveBookmark(const std::vector<std::uint8_t>& bytes) const {
    const auto b = parse(bytes);
    if (!b) return std::nullopt;
    if (holds(b->path, *b)) return b->path;
    int budget = entryBudget;
    std::string ancestor = b->path;
    for (int level = 1; level <= ancestorLevels && ancestor != "/"; ++level) {
        ancestor = parentOf(ancestor);
        if (ancestor == "/") break; // never search the whole disk
        // Deep enough to reach the old place's depth and one folder more.
        if (auto found = search(ancestor, level + 1, *b, budget)) return found;
    }
    return std::nullopt;
}

} // namespace Platform
