#pragma once
#include <cerrno>
#include <string>

#include <unistd.h>

namespace Platform::Posix {

/// Writes all of `text` to `fd`, retrying short and interrupted writes.
inline bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace Platform::Posix
