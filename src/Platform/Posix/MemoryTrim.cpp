#include "Platform/Posix/MemoryTrim.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Platform::Posix {

namespace {

struct FileRange {
    unsigned long start = 0, end = 0;
};

/// The mappings whose resident pages are exactly their file's: file-backed, never writable, with no
/// page of their own (a page copied on write would be lost when dropped). Read from
/// /proc/self/smaps, whose per-mapping "Anonymous" count tells the copied pages.
std::vector<FileRange> cleanFileMappings() {
    std::vector<FileRange> out;
    FILE* f = std::fopen("/proc/self/smaps", "re");
    if (!f) return out;
    char line[4096];
    FileRange current;
    bool candidate = false;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long start = 0, end = 0;
        char perms[8] = {};
        unsigned long long offset = 0;
        char device[16] = {};
        unsigned long inode = 0;
        int path = 0;
        if (std::sscanf(line, "%lx-%lx %7s %llx %15s %lu %n", &start, &end, perms, &offset, device, &inode,
                        &path) >= 6 &&
            std::strchr(line, '-') && perms[0] != '\0' && std::strlen(perms) == 4) {
            const char* name = path > 0 ? line + path : "";
            // Regular files only: a device, a shared-memory object or a deleted file is left alone.
            candidate = inode != 0 && name[0] == '/' && std::strncmp(name, "/dev/", 5) != 0 &&
                        std::strstr(name, "(deleted)") == nullptr && perms[1] != 'w';
            current = {start, end};
            continue;
        }
        unsigned long kib = 0;
        if (candidate && std::sscanf(line, "Anonymous: %lu kB", &kib) == 1) {
            if (kib == 0) out.push_back(current);
            candidate = false;
        }
    }
    std::fclose(f);
    return out;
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
    r.residentBefore = residentKiB();
    malloc_trim(0);
    if (workingSet)
        for (const FileRange& m : cleanFileMappings())
            ::madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED);
    r.residentAfter = residentKiB();
    return r;
}

} // namespace Platform::Posix
