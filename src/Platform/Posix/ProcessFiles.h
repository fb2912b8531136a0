#pragma once
#include <cstddef>
#include <optional>
#include <string>

/// The files /proc keeps of a process. They vanish when it ends, between any two calls: the reads
/// report that as none, never as an exception, and a file that is not a plain one (a FIFO put where
/// a process's own root holds a file) is refused without waiting on it.
namespace Platform::Posix::ProcessFiles {

/// The first `limit` bytes of the file at `path`; none when it is not a regular file or cannot be
/// opened or read (its process is gone, or ended while it was read).
std::optional<std::string> read(const std::string& path, std::size_t limit);

/// The same of a file open for reading as `fd`, which stays open.
std::optional<std::string> read(int fd, std::size_t limit);

} // namespace Platform::Posix::ProcessFiles
