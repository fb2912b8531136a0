#pragma once
#include <cstddef>

namespace Platform::Posix {

/// Gives back what a burst of work left resident once the process has turned idle: the freed heap
/// the C library keeps in every arena goes back to the system. Pages of program and library files
/// are left alone: they are shared with the page cache, so dropping them would only lower this
/// process's count, not free memory.
struct MemoryTrim {
    /// Kibibytes resident before and after, as the kernel counts them, and the processor time the
    /// trim itself took.
    struct Result {
        std::size_t residentBefore = 0, residentAfter = 0;
        double cpuMilliseconds = 0;
    };
    static Result giveBack();
    /// Resident kibibytes of this process now, 0 where the kernel does not say.
    static std::size_t residentKiB();
};

} // namespace Platform::Posix
