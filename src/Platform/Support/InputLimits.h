#pragma once
#include <cstddef>
#include <string>

/// Bounds on everything read from storage or from other programs (settings files, scenarios,
/// desktop entries, recent-file lists, window properties, bus messages): what is past them is
/// damaged input, never a reason to exhaust the stack, the memory or the main loop.
namespace Platform::InputLimits {

/// Levels of nesting a stored value may have; no setting needs more. Deeper values are dropped.
inline constexpr int maxDepth = 128;
/// The largest file read whole.
inline constexpr std::size_t maxFileBytes = 16 * 1024 * 1024;

/// A whole file, or why it was not read.
struct FileContents {
    enum class Status {
        read,
        /// No file there (or a link to nothing).
        missing,
        /// A FIFO, device, socket or folder: never opened for reading.
        notRegular,
        tooLarge,
        /// Permission, I/O or another error of the system.
        failed
    };
    Status status = Status::missing;
    std::string text;
    /// What stood in the way, for a log line ("is a FIFO", "is larger than 16 MB", …).
    std::string problem;
};

/// A size as the log lines and notices say it: "16 MB", or bytes when it is no whole number of them.
std::string sizeText(std::size_t bytes);

/// Reads a regular file of at most `limit` bytes, following links. Anything else is refused
/// before it is opened, and the opening cannot block: a FIFO or device is never waited on or
/// read. A file that grows past the limit while it is read is refused too.
FileContents readFile(const std::string& path, std::size_t limit = maxFileBytes);

} // namespace Platform::InputLimits
