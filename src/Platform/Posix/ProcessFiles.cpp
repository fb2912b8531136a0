#include "Platform/Posix/ProcessFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Posix::ProcessFiles {

std::optional<std::string> read(const std::string& path, std::size_t limit) {
    // Looked at before it is opened, as opening a device may itself do something; non-blocking, so
    // that a FIFO put there since cannot hold the caller, and refused once open.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto text = read(fd, limit);
    ::close(fd);
    return text;
}

std::optional<std::string> read(int fd, std::size_t limit) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // /proc gives no sizes: read until the end or the limit.
    std::string text;
    char chunk[4096];
    while (text.size() < limit) {
        const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, limit - text.size()));
        if (n < 0 && errno == EINTR) continue;
        // ESRCH: the process ended after the file was opened.
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace Platform::Posix::ProcessFiles
