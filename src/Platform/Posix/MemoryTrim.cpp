/*
 * Measures resident memory before and after asking the C library to hand free heap pages back to
 * the system, and times that work on the calling thread's processor clock.
 */
#include "Platform/Posix/MemoryTrim.h"

#include <malloc.h>

#include <cstdio>
#include <ctime>

namespace Platform::Posix {

std::size_t MemoryTrim::residentKiB() {
    FILE* f = std::fopen("/proc/self/status", "re");
    if (!f) return 0;
    char line[256];
    std::size_t kib = 0;
    // When no line matches, kib stays 0, the same answer as for a file that cannot be opened.
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %zu kB", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

MemoryTrim::Result MemoryTrim::giveBack() {
    Result r;
    timespec start{}, end{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    r.residentBefore = residentKiB();
    malloc_trim(0);
    r.residentAfter = residentKiB();
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    r.cpuMilliseconds = double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
    return r;
}

} // namespace Platform::Posix
