/*
 * Lists, counts and looks up folder entries, and moves items to the Trash, through POSIX calls.
 * Listings and single lookups share describe, which asks about a name relative to an open folder
 * descriptor, so both date entries alike. Trashing claims a free name by creating its record in
 * the info folder, then renames the item into the files folder, and removes the record again if a
 * later step fails. A folder that cannot be opened gives an empty optional, which callers can tell
 * from an empty folder.
 */
#include "Platform/Posix/PosixFileSystem.h"

#include "Platform/Posix/PosixIO.h"
#include "Platform/SystemLocations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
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
        // The stream takes over the descriptor only when fdopendir succeeds; until then it has to
        // be closed here.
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
    // A folder that ends in a slash gets no second one: "/" and "etc" give "/etc".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

} // namespace

namespace {

// Dates `entry` from the entry `name` in the folder open as `dfd`; the entry itself is described, so
// a dangling link still gets its dates. False when nothing has that name there.
bool describe(int dfd, const char* name, bool useBirthTime, FolderEntry& entry) {
    struct statx sx {};
    // Only ENOENT and ENOTDIR mean that the name is absent. After another error the entry counts
    // as present and stays undated. AT_NO_AUTOMOUNT keeps a mere look from mounting anything.
    if (statx(dfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MTIME | STATX_BTIME, &sx) != 0)
        return errno != ENOENT && errno != ENOTDIR;
    if (sx.stx_mask & STATX_MTIME) {
        entry.modified = seconds(sx.stx_mtime);
        // Without a usable birth time, the modification time stands in for the date added.
        entry.added = useBirthTime && (sx.stx_mask & STATX_BTIME) ? seconds(sx.stx_btime) : *entry.modified;
    }
    return true;
}

} // namespace

std::optional<std::vector<FolderEntry>> PosixFileSystem::visibleEntries(const std::string& folder) const {
    DirHandle dir = openFolder(folder);
    if (!dir) return std::nullopt;
    // This descriptor still belongs to the stream, which closes it, so it must not be closed
    // separately.
    const int dfd = dirfd(dir.get());
    std::vector<FolderEntry> entries;
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared again after each entry because describe may leave an error behind, which would make
    // a complete listing look failed.
    errno = 0;
    while (dirent* e = readdir(dir.get())) {
        if (e->d_name[0] == '.') continue; // hidden, and "." and ".."
        FolderEntry entry;
        entry.path = joined(folder, e->d_name);
        // Gone between the listing and the look: still listed, undated, as the listing saw it.
        (void)describe(dfd, e->d_name, useBirthTime_, entry);
        entries.push_back(std::move(entry));
        errno = 0;
    }
    if (errno != 0) return std::nullopt;
    return entries;
}

std::optional<FolderEntry> PosixFileSystem::visibleEntry(const std::string& folder,
                                                         const std::string& name) const {
    // A name with a slash would reach outside the folder; a hidden one is never listed. The folder is
    // opened for reading, as a listing opens it, so an unreadable folder answers nothing here either.
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos) return std::nullopt;
    const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return std::nullopt;
    FolderEntry entry;
    entry.path = joined(folder, name.c_str());
    const bool there = describe(dfd, name.c_str(), useBirthTime_, entry);
    close(dfd);
    if (!there) return std::nullopt;
    return entry;
}

std::optional<std::int64_t> PosixFileSystem::entryCount(const std::string& folder) const {
    DirHandle dir = openFolder(folder);
    if (!dir) return std::nullopt;
    std::int64_t count = 0;
    errno = 0;
    while (dirent* e = readdir(dir.get())) {
        // Hidden entries count here, unlike in visibleEntries, so the two can differ for the same
        // folder.
        if (!isDotOrDotDot(e->d_name)) ++count;
        errno = 0;
    }
    if (errno != 0) return std::nullopt;
    return count;
}

bool PosixFileSystem::fileExists(const std::string& path) const {
    struct stat st {};
    // stat follows links, so a dangling link counts as missing.
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

PosixFileSystem& PosixFileSystem::shared() {
    static PosixFileSystem fs;
    return fs;
}

} // namespace Platform

namespace Platform {

namespace {

std::string trimmed(std::string path) {
    // Stops at one character so that the root stays "/"; "/a/b//" becomes "/a/b".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string lastComponent(const std::string& path) {
    const std::string p = trimmed(path);
    const auto slash = p.rfind('/');
    // The root has no last component and is returned whole.
    if (slash == std::string::npos || p == "/") return p;
    return p.substr(slash + 1);
}

// Creates the levels from the top down: "/a/b" makes "/a", then "/a/b". Empty parts are skipped,
// so doubled slashes do no harm, and the path is taken as absolute because each built path starts
// with a slash. New folders are open to their owner only.
bool makeFolders(const std::string& path) {
    std::string built;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            built += "/" + part;
            if (mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so the final check makes
    // sure that the path really is a folder.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string percentEncoded(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep the table index in range: 0xC3 splits into 12 and 3 and gives %C3. As a
    // signed char it could yield a negative index.
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// "report.pdf" → "report 2.pdf"; folders and names without an extension get the number at the end.
std::string numbered(const std::string& name, int n, bool isFolder) {
    if (n == 1) return name;
    // The last dot starts the extension: "a.tar.gz" becomes "a.tar 2.gz". A leading dot does not
    // count, so ".profile" becomes ".profile 2".
    const auto dot = name.rfind('.');
    if (isFolder || dot == std::string::npos || dot == 0) return name + " " + std::to_string(n);
    return name.substr(0, dot) + " " + std::to_string(n) + name.substr(dot);
}

} // namespace

std::string PosixFileSystem::displayName(const std::string& path) const {
    return lastComponent(path);
}

std::optional<std::string> PosixFileSystem::moveToTrash(const std::string& path) {
    // With a trailing slash, lstat would follow a link to a folder instead of describing the link
    // itself.
    const std::string source = trimmed(path);
    if (source.empty() || source.front() != '/' || source == "/") return std::nullopt;
    struct stat st {};
    // lstat lets a dangling link be trashed too, and keeps a link to a folder from being numbered
    // as a folder.
    if (lstat(source.c_str(), &st) != 0) return std::nullopt;

    const std::string files = trimmed(SystemLocations::current().trashFolder);
    const auto slash = files.rfind('/');
    if (files.empty() || slash == std::string::npos || slash == 0) return std::nullopt;
    // The info folder sits beside the files folder: "/t/Trash/files" gives "/t/Trash/info", with
    // "/t/Trash" as the root. A files folder directly under "/" was refused above, as its root
    // would be empty.
    const std::string info = files.substr(0, slash) + "/info";
    // The prefix test below adds a slash so that a sibling such as "/t/Trash2" does not count as
    // inside "/t/Trash".
    const std::string trashRoot = files.substr(0, slash);
    // Trashing the Trash, or something already in it, would lose track of items.
    if (source == trashRoot || source.rfind(trashRoot + "/", 0) == 0) return std::nullopt;
    if (!makeFolders(files) || !makeFolders(info)) return std::nullopt;

    const std::string name = lastComponent(source);
    const bool isFolder = S_ISDIR(st.st_mode);
    // The first try uses the plain name, later ones " 2", " 3" and so on up to 9999.
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate = numbered(name, n, isFolder);
        const std::string record = info + "/" + candidate + ".trashinfo";
        const std::string target = files + "/" + candidate;
        // The record is created exclusively first: it claims the name against other trashers.
        const int fd = open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        struct stat existing {};
        // An item may lie in the files folder without a record. rename could silently replace it,
        // so the claim is withdrawn and the next number tried.
        if (lstat(target.c_str(), &existing) == 0) {
            close(fd);
            unlink(record.c_str());
            continue;
        }
        const time_t now = time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        char date[32];
        strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
        const bool written = Posix::writeAll(fd, "[Trash Info]\nPath=" + percentEncoded(source) +
                                                     "\nDeletionDate=" + date + "\n");
        close(fd);
        // rename cannot cross file systems, so an item on another one fails here: its record is
        // removed and the item stays where it was.
        if (!written || rename(source.c_str(), target.c_str()) != 0) {
            unlink(record.c_str());
            return std::nullopt;
        }
        return target;
    }
    return std::nullopt;
}

} // namespace Platform
