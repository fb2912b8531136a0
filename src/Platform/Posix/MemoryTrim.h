#pragma once
#include <cstddef>

namespace Platform::Posix {

/// Gives back what a burst of work left resident once the process has turned idle: the freed heap
/// the C library keeps (every arena), and, when `workingSet` is set, the pages of program and library
/// files this process no longer touches. Those file pages stay in the system's page cache and come
/// back on the next touch at the cost of a minor fault; only what the idle process touches returns.
/// A mapping holding a page copied on write (relocated data, a debugger's breakpoint) is left whole.
struct MemoryTrim {
    /// Kibibytes resident before and after, as the kernel counts them, and the processor time the
    /// trim itself took.
    struct Result {
        std::size_t residentBefore = 0, residentAfter = 0;
        double cpuMilliseconds = 0;
    };
    static Result giveBack(bool workingSet);
    /// Resident kibibytes of this process now, 0 where the kernel does not say.
    static std::size_t residentKiB();
};

} // namespace Platform::Posix
