#include "Platform/Posix/MemoryTrim.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Posix {

namespace {

struct FileRange {
    unsigned long start = 0, end = 0;
};

/// File-backed mappings that cannot be written now: regular files only (a device, a shared-memory
/// object or a deleted file is left alone). Read from /proc/self/maps, which costs a fraction of
/// what the per-mapping counts of /proc/self/smaps do.
std::vector<FileRange> readOnlyFileMappings() {
    std::vector<FileRange> out;
    FILE* f = std::fopen("/proc/self/maps", "re");
    if (!f) return out;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long start = 0, end = 0, inode = 0;
        char perms[8] = {};
        unsigned long long offset = 0;
        char device[16] = {};
        int path = 0;
        if (std::sscanf(line, "%lx-%lx %7s %llx %15s %lu %n", &start, &end, perms, &offset, device, &inode,
                        &path) < 6 ||
            path <= 0)
            continue;
        const char* name = line + path;
        if (inode != 0 && perms[1] != 'w' && name[0] == '/' && std::strncmp(name, "/dev/", 5) != 0 &&
            std::strstr(name, "(deleted)") == nullptr)
            out.push_back({start, end});
    }
    std::fclose(f);
    return out;
}

/// The runs of pages of `range` in the page tables now, when every one of them is the file's own;
/// none when a page was copied on write (relocated data made read-only afterwards, a debugger's
/// breakpoint), since dropping it would lose it. /proc/self/pagemap marks each present page as
/// file-backed or not. Only the runs are dropped later: most of a large mapping was never touched.
std::optional<std::vector<FileRange>> presentFileRuns(int pagemap, const FileRange& range, long pageSize) {
    constexpr uint64_t present = uint64_t(1) << 63, fileOrShared = uint64_t(1) << 61;
    const auto page = static_cast<unsigned long>(pageSize);
    std::vector<FileRange> runs;
    uint64_t entries[512];
    const unsigned long pages = (range.end - range.start) / page;
    for (unsigned long first = 0; first < pages; first += 512) {
        const unsigned long count = std::min<unsigned long>(512, pages - first);
        const off_t at = off_t((range.start / page + first) * sizeof(uint64_t));
        if (::pread(pagemap, entries, count * sizeof(uint64_t), at) != ssize_t(count * sizeof(uint64_t)))
            return std::nullopt;
        for (unsigned long i = 0; i < count; ++i) {
            if (!(entries[i] & present)) continue;
            if (!(entries[i] & fileOrShared)) return std::nullopt;
            const unsigned long address = range.start + (first + i) * page;
            if (!runs.empty() && runs.back().end == address)
                runs.back().end += page;
            else
                runs.push_back({address, address + page});
        }
    }
    return runs;
}

} // namespace

std::size_t MemoryTrim::residentKiB() {
    FILE* f = std::fopen("/proc/self/status", "re");
    if (!f) return 0;
    char line[256];
    std::size_t kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %zu kB", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

MemoryTrim::Result MemoryTrim::giveBack(bool workingSet) {
    Result r;
    timespec start{}, end{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    r.residentBefore = residentKiB();
    malloc_trim(0);
    if (workingSet) {
        const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
        if (pagemap >= 0) {
            const long pageSize = ::sysconf(_SC_PAGESIZE);
            for (const FileRange& m : readOnlyFileMappings())
                if (const auto runs = presentFileRuns(pagemap, m, pageSize))
                    for (const FileRange& run : *runs)
                        ::madvise(reinterpret_cast<void*>(run.start), run.end - run.start, MADV_DONTNEED);
            ::close(pagemap);
        }
    }
    r.residentAfter = residentKiB();
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    r.cpuMilliseconds = double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
    return r;
}

} // namespace Platform::Posix
