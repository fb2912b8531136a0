#include "Platform/Posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace Platform {

namespace {

struct DirCloser {
    void operator()(DIR* d) const {
        if (d) closedir(d);
    }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Opens `folder` for reading its entries; the descriptor is O_DIRECTORY so a plain file fails here.
DirHandle openFolder(const std::string& folder) {
    if (folder.empty()) return nullptr;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return nullptr;
    }
    return DirHandle(d);
}

bool isDotOrDotDot(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

double seconds(const struct statx_timestamp& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string joined(const std::string& folder, const char* name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

} // namespace

std::optional<std::vector<FolderEntry>> PosixFileSystem::visibleEntries(const std::string& folder) const {
    DirHandle dir = openFolder(folder);
    if (!dir) return std::nullopt;
    const int dfd = dirfd(dir.get());
    std::vector<FolderEntry> entries;
    errno = 0;
    while (dirent* e = readdir(dir.get())) {
        if (e->d_name[0] == '.') continue; // hidden, and "." and ".."
        FolderEntry entry;
        entry.path = joined(folder, e->d_name);
        // The entry itself is described, so a dangling link still gets its dates.
        struct statx sx {};
        if (statx(dfd, e->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MTIME | STATX_BTIME, &sx) ==
                0 &&
            (sx.stx_mask & STATX_MTIME)) {
            entry.modified = seconds(sx.stx_mtime);
            entry.added =
                useBirthTime_ && (sx.stx_mask & STATX_BTIME) ? seconds(sx.stx_btime) : *entry.modified;
        }
        entries.push_back(std::move(entry));
        errno = 0;
    }
    if (errno != 0) return std::nullopt;
    return entries;
}

std::optional<std::int64_t> PosixFileSystem::entryCount(const std::string& folder) const {
    DirHandle dir = openFolder(folder);
    if (!dir) return std::nullopt;
    std::int64_t count = 0;
    errno = 0;
    while (dirent* e = readdir(dir.get())) {
        if (!isDotOrDotDot(e->d_name)) ++count;
        errno = 0;
    }
    if (errno != 0) return std::nullopt;
    return count;
}

bool PosixFileSystem::fileExists(const std::string& path) const {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

PosixFileSystem& PosixFileSystem::shared() {
    static PosixFileSystem fs;
    return fs;
}

} // namespace Platform
