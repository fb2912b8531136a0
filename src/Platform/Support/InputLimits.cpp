/*
 * Reads a file whole under a byte limit and turns each obstacle into a status with a short text.
 * The path is judged by stat, then the open descriptor by fstat, because the path may name another
 * file by then. The read loop counts bytes itself, since the reported size may be outdated. Once
 * the open has succeeded, every return closes the descriptor first.
 */
#include "Platform/Support/InputLimits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::InputLimits {

namespace {

const char* kindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISCHR(mode)) return "is a character device";
    if (S_ISBLK(mode)) return "is a block device";
    if (S_ISSOCK(mode)) return "is a socket";
    if (S_ISDIR(mode)) return "is a folder";
    return "is not a regular file";
}

FileContents refusal(FileContents::Status status, std::string problem) {
    FileContents out;
    out.status = status;
    out.problem = std::move(problem);
    return out;
}

FileContents failure(const char* doing, int error) {
    // ENOTDIR means that a middle part of the path is no folder, so the file cannot exist either.
    if (error == ENOENT || error == ENOTDIR) return refusal(FileContents::Status::missing, "does not exist");
    return refusal(FileContents::Status::failed, std::string(doing) + ": " + std::strerror(error));
}

} // namespace

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t mb = 1024 * 1024;
    // 16777216 gives "16 MB", 1048577 gives "1048577 bytes" and 0 gives "0 MB".
    return bytes % mb == 0 ? std::to_string(bytes / mb) + " MB" : std::to_string(bytes) + " bytes";
}

FileContents readFile(const std::string& path, std::size_t limit) {
    // Looked at before it is opened: opening a device may itself do something.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return failure("cannot look at it", errno);
    if (!S_ISREG(before.st_mode))
        return refusal(FileContents::Status::notRegular, kindOfFile(before.st_mode));
    if (static_cast<std::size_t>(before.st_size) > limit)
        return refusal(FileContents::Status::tooLarge, "is larger than " + sizeText(limit));
    // Non-blocking, so that a FIFO put there since cannot hold the caller; checked again once open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failure("cannot open it", errno);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        // Saved first, as close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return failure("cannot look at it", error);
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return refusal(FileContents::Status::notRegular, kindOfFile(opened.st_mode));
    }
    FileContents out;
    out.status = FileContents::Status::read;
    out.text.reserve(std::min<std::size_t>(static_cast<std::size_t>(opened.st_size), limit));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal came before any byte was read, so trying again loses nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failure("cannot read it", error);
        }
        if (n == 0) break;
        // Tested before appending, so the text never exceeds the limit: exactly `limit` bytes
        // pass, and one more refuses the whole file without returning the part already read.
        if (out.text.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            return refusal(FileContents::Status::tooLarge, "is larger than " + sizeText(limit));
        }
        out.text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

} // namespace Platform::InputLimits
