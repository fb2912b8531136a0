#include <gtest/gtest.h>

#include <QCoreApplication>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Posix/PosixProcessExitWatcher.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PosixProcessExitWatcherTestFile {

using Platform::PosixProcessExitWatcher;

namespace {

/// A child process that lives until `release()` closes its pipe.
struct Child {
    pid_t pid = -1;
    int pipeWrite = -1;
    Child() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            // Keep no other child's pipe open, or that child would never see its end of file.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != fds[0]) close(fd);
            char c;
            while (read(fds[0], &c, 1) > 0) {
            }
            _exit(0);
        }
        close(fds[0]);
        pipeWrite = fds[1];
    }
    void release() {
        if (pipeWrite >= 0) close(pipeWrite);
        pipeWrite = -1;
    }
    void reap() {
        release();
        if (pid > 0) waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~Child() { reap(); }
};

} // namespace

TEST(PosixProcessExitWatcher, ReportsTheExitOnceOnTheMainLoop) {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop(clock);
    PosixProcessExitWatcher watcher(loop);
    Child child;
    ASSERT_GT(child.pid, 0);
    int exits = 0;
    auto handle = watcher.watch(child.pid, [&] { ++exits; });
    ASSERT_TRUE(handle);
    QCoreApplication::processEvents();
    EXPECT_EQ(exits, 0);

    child.release();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return exits > 0; }));
    child.reap();
    QCoreApplication::processEvents();
    EXPECT_EQ(exits, 1);
    handle->cancel(); // after it fired: harmless
    handle->cancel();
}

TEST(PosixProcessExitWatcher, CancelledOrReleasedSubscriptionsNeverReport) {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop(clock);
    PosixProcessExitWatcher watcher(loop);
    Child a, b;
    int exits = 0;
    auto ha = watcher.watch(a.pid, [&] { ++exits; });
    auto hb = watcher.watch(b.pid, [&] { ++exits; });
    ASSERT_TRUE(ha && hb);
    ha->cancel();
    hb.reset();
    a.reap();
    b.reap();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(exits, 0);
}

TEST(PosixProcessExitWatcher, OnlyAMissingProcessCountsAsGone) {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop(clock);
    PosixProcessExitWatcher watcher(loop);
    pid_t gone = -1;
    {
        Child c;
        gone = c.pid;
    } // reaped: the pid names no process now
    EXPECT_TRUE(PosixProcessExitWatcher::isGone(gone));
    EXPECT_FALSE(watcher.watch(gone, [] {}));
    EXPECT_FALSE(watcher.watch(0, [] {}));
    EXPECT_FALSE(watcher.watch(-1, [] {}));

    // The first process of the system is never ours to signal unless we run as root; either way it
    // is alive and gets a subscription.
    EXPECT_FALSE(PosixProcessExitWatcher::isGone(1));
    auto init = watcher.watch(1, [] {});
    EXPECT_TRUE(init);
    if (init) init->cancel();
}

} // namespace PosixProcessExitWatcherTestFile
