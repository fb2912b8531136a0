#include "Platform/Posix/ProcessFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Posix/ProcessStart.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ProcessFilesTestFile {

using namespace Platform::Posix;

namespace {

/// A child that waits for its end; `end()` kills and reaps it, so its number names no process.
struct Child {
    pid_t pid = ::fork();
    Child() {
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~Child() { end(); }
    void end() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    std::string file(const char* name) const { return "/proc/" + std::to_string(pid) + "/" + name; }
};

} // namespace

// A process can end between the opening of its file and the reading: the read fails with "No such
// process", which once escaped as an exception and ended the whole app.
TEST(ProcessFiles, AFileOfAProcessThatEndedAfterItWasOpenedReadsAsGone) {
    for (const char* name : {"stat", "cmdline", "cgroup"}) {
        SCOPED_TRACE(name);
        Child child;
        ASSERT_GT(child.pid, 0);
        const int fd = ::open(child.file(name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        child.end();
        EXPECT_EQ(ProcessFiles::read(fd, 4096), std::nullopt);
        ::close(fd);
    }
}

TEST(ProcessFiles, ALiveProcessesFileReadsUpToTheLimit) {
    Child child;
    ASSERT_GT(child.pid, 0);
    const auto stat = ProcessFiles::read(child.file("stat"), 4096);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->substr(0, stat->find(' ')), std::to_string(child.pid));
    EXPECT_TRUE(ProcessStart::ticksAfterBoot(*stat)) << *stat;
    EXPECT_EQ(ProcessFiles::read(child.file("stat"), 3), stat->substr(0, 3));
    // Read to its end however small the pieces /proc hands out.
    const auto status = ProcessFiles::read("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("\nPid:\t" + std::to_string(::getpid()) + "\n"), std::string::npos);
    EXPECT_GT(status->size(), 512u);
}

TEST(ProcessFiles, WhatIsNoPlainFileIsRefusedWithoutBeingWaitedOn) {
    TestSupport::TempDir dir;
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct Row {
        const char* name;
        std::optional<std::string> read;
    };
    const Row rows[] = {
        // No writer: an opening that waited would never return.
        {"a FIFO", ProcessFiles::read(fifo, 4096)},
        {"an open FIFO", ProcessFiles::read(fd, 4096)},
        {"a folder", ProcessFiles::read(dir.path().string(), 4096)},
        {"nothing", ProcessFiles::read((dir / "none").string(), 4096)},
        {"a process's folder", ProcessFiles::read("/proc/self", 4096)},
    };
    ::close(fd);
    for (const auto& r : rows)
        EXPECT_EQ(r.read, std::nullopt) << r.name;
}

} // namespace ProcessFilesTestFile
