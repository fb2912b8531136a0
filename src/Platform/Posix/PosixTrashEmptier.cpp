#include "Platform/Posix/PosixTrashEmptier.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/SystemLocations.h"

namespace Platform::Posix {

namespace {

std::vector<std::string> trashFolderNames(int dirFd) {
    std::vector<std::string> names;
    const int copy = ::dup(dirFd);
    if (copy < 0) return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

/// Removes `name` in the folder `parentFd` with everything under it; false when anything stays.
/// Links are removed as links; folders are opened without following links and only on `device`.
bool removeTrashEntry(int parentFd, const std::string& name, dev_t device) {
    struct stat st {};
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(parentFd, name.c_str(), 0) == 0 || errno == ENOENT;
    if (st.st_dev != device) return false; // a mount point: someone else's files
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    // The entry may have been swapped for another folder between the look and the open.
    bool ok = ::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
    if (ok)
        for (const auto& child : trashFolderNames(fd))
            ok = removeTrashEntry(fd, child, device) && ok;
    ::close(fd);
    return ok && (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

} // namespace

TrashEmptyResult PosixTrashEmptier::emptyTrash() {
    TrashEmptyResult result;
    std::string files = filesFolder_.empty() ? SystemLocations::current().trashFolder : filesFolder_;
    while (files.size() > 1 && files.back() == '/')
        files.pop_back();
    const auto slash = files.rfind('/');
    const std::string info = (slash == std::string::npos ? std::string() : files.substr(0, slash)) + "/info";

    struct stat st {};
    if (::lstat(files.c_str(), &st) != 0) {
        // No Trash yet: nothing to empty.
        result.done = errno == ENOENT;
        if (!result.done) result.failedItems.push_back(files);
        return result;
    }
    const int filesFd =
        S_ISDIR(st.st_mode) ? ::open(files.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (filesFd < 0) {
        result.failedItems.push_back(files);
        return result;
    }
    const int infoFd = ::open(info.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    for (const auto& name : trashFolderNames(filesFd)) {
        if (removeTrashEntry(filesFd, name, st.st_dev)) {
            if (infoFd >= 0) ::unlinkat(infoFd, (name + ".trashinfo").c_str(), 0);
        } else {
            result.failedItems.push_back(files + "/" + name);
        }
    }
    if (infoFd >= 0) ::close(infoFd);
    ::close(filesFd);
    result.done = result.failedItems.empty();
    return result;
}

} // namespace Platform::Posix
