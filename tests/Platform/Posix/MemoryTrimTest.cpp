#include "Platform/Posix/MemoryTrim.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace MemoryTrimTestFile {

using Platform::Posix::MemoryTrim;

namespace {

/// A file of `size` bytes, each the low byte of its offset, mapped privately.
struct MappedFile {
    int fd = -1;
    void* at = MAP_FAILED;
    std::size_t size = 0;
    MappedFile(const std::string& path, std::size_t bytes, int protection) : size(bytes) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        std::vector<unsigned char> data(bytes);
        for (std::size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<unsigned char>(i);
        if (fd >= 0 && ::write(fd, data.data(), bytes) == ssize_t(bytes))
            at = ::mmap(nullptr, bytes, protection, MAP_PRIVATE, fd, 0);
    }
    ~MappedFile() {
        if (at != MAP_FAILED) ::munmap(at, size);
        if (fd >= 0) ::close(fd);
    }
    unsigned char* bytes() const { return static_cast<unsigned char*>(at); }
    /// Kibibytes of this mapping in the process's page tables, as /proc/self/smaps counts them.
    std::size_t residentKiB() const {
        FILE* f = std::fopen("/proc/self/smaps", "re");
        if (!f) return 0;
        char line[4096];
        bool ours = false;
        std::size_t kib = 0;
        while (std::fgets(line, sizeof line, f)) {
            unsigned long start = 0, end = 0;
            if (std::sscanf(line, "%lx-%lx ", &start, &end) == 2 && std::strchr(line, ' ') &&
                std::strchr(line, '-') < std::strchr(line, ' ')) {
                ours = start == reinterpret_cast<unsigned long>(at);
                continue;
            }
            if (ours && std::sscanf(line, "Rss: %zu kB", &kib) == 1) break;
        }
        std::fclose(f);
        return ours ? kib : 0;
    }
};

} // namespace

TEST(MemoryTrim, DropsUntouchedFilePagesAndKeepsWhatTheProcessWrote) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::size_t size = 8 << 20;
    // Pages read from a file: dropping them loses nothing, the next read brings them back.
    MappedFile readOnly(dir.filePath("read").toStdString(), size, PROT_READ);
    // Pages written after mapping, then made read-only (as the loader does with relocated data):
    // they hold the only copy of what was written.
    MappedFile written(dir.filePath("written").toStdString(), size, PROT_READ | PROT_WRITE);
    ASSERT_NE(readOnly.at, MAP_FAILED);
    ASSERT_NE(written.at, MAP_FAILED);
    unsigned long sum = 0;
    for (std::size_t i = 0; i < size; i += 4096)
        sum += readOnly.bytes()[i + 1];
    for (std::size_t i = 0; i < size; i += 4096)
        written.bytes()[i] = 0xAB;
    ASSERT_EQ(::mprotect(written.at, size, PROT_READ), 0);

    ASSERT_EQ(readOnly.residentKiB(), size >> 10);
    ASSERT_EQ(written.residentKiB(), size >> 10);

    const MemoryTrim::Result r = MemoryTrim::giveBack(true);

    // The pages read from the first file went, and the process's count shows it.
    EXPECT_EQ(readOnly.residentKiB(), 0u);
    EXPECT_EQ(written.residentKiB(), size >> 10);
    EXPECT_LE(r.residentAfter + (size >> 10), r.residentBefore);
    unsigned long again = 0;
    for (std::size_t i = 0; i < size; i += 4096)
        again += readOnly.bytes()[i + 1];
    EXPECT_EQ(again, sum);
    for (std::size_t i = 0; i < size; i += 4096) {
        ASSERT_EQ(written.bytes()[i], 0xAB) << "offset " << i;
        ASSERT_EQ(written.bytes()[i + 1], 1) << "offset " << i + 1;
    }
}

TEST(MemoryTrim, HeapOnlyLeavesFilePagesResident) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::size_t size = 8 << 20;
    MappedFile readOnly(dir.filePath("read").toStdString(), size, PROT_READ);
    ASSERT_NE(readOnly.at, MAP_FAILED);
    unsigned long sum = 0;
    for (std::size_t i = 0; i < size; i += 4096)
        sum += readOnly.bytes()[i + 1];
    ASSERT_EQ(readOnly.residentKiB(), size >> 10);
    const MemoryTrim::Result r = MemoryTrim::giveBack(false);
    EXPECT_GT(r.residentBefore, 0u);
    EXPECT_GT(sum, 0u);
    EXPECT_EQ(readOnly.residentKiB(), size >> 10);
}

} // namespace MemoryTrimTestFile
