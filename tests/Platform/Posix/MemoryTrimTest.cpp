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

// File pages are shared with the page cache: dropping them from our page tables would lower the
// figure without freeing anything, so the trim leaves them where they are.
TEST(MemoryTrim, LeavesFilePagesResident) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::size_t size = 8 << 20;
    MappedFile readOnly(dir.filePath("read").toStdString(), size, PROT_READ);
    ASSERT_NE(readOnly.at, MAP_FAILED);
    unsigned long sum = 0;
    for (std::size_t i = 0; i < size; i += 4096)
        sum += readOnly.bytes()[i + 1];
    ASSERT_EQ(readOnly.residentKiB(), size >> 10);
    const MemoryTrim::Result r = MemoryTrim::giveBack();
    EXPECT_GT(r.residentBefore, 0u);
    EXPECT_GT(sum, 0u);
    EXPECT_EQ(readOnly.residentKiB(), size >> 10);
}

} // namespace MemoryTrimTestFile
