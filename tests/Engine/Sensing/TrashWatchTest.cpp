#include "Engine/Sensing/TrashWatch.h"

#include <gtest/gtest.h>

#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimFileSystem.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace TrashWatchTestFile {

namespace {

const std::string trash = "/home/user/.local/share/Trash/files";

/// A Trash folder, and a watch that can be refused and whose events the test sends.
struct Fixture {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    Platform::SimFileSystem files{clock};
    bool watchable = true;
    int watchesOpened = 0;
    std::function<void()> change, gone;
    int fullChanges = 0;
    TrashWatch watch{loop, &files, [] { return trash; },
                     [this](const std::string& path, std::function<void()> onChange,
                            std::function<void()> onGone) -> std::shared_ptr<void> {
                         EXPECT_EQ(path, trash);
                         if (!watchable) return nullptr;
                         ++watchesOpened;
                         change = std::move(onChange);
                         gone = std::move(onGone);
                         return std::make_shared<int>(0);
                     }};
    Fixture() {
        files.addFolder(trash);
        watch.onFullChanged = [this] { ++fullChanges; };
    }
};

} // namespace

TEST(TrashWatch, CountsAtOnceAndAgainOnEachEvent) {
    Fixture f;
    f.files.addFile(trash + "/a.txt");
    f.watch.sync(true);
    f.loop.runPending();
    EXPECT_TRUE(f.watch.isWatching());
    EXPECT_FALSE(f.watch.isPolling()) << "events cover the Trash: no timer";
    EXPECT_EQ(f.watch.count(), 1);
    EXPECT_EQ(f.fullChanges, 1);
    f.files.addFile(trash + "/b.txt");
    f.change();
    f.loop.runPending();
    EXPECT_EQ(f.watch.count(), 2);
    EXPECT_EQ(f.fullChanges, 1) << "still full: the icon stays";
    f.files.remove(trash + "/a.txt");
    f.files.remove(trash + "/b.txt");
    f.change();
    f.loop.runPending();
    EXPECT_EQ(f.watch.count(), 0);
    EXPECT_EQ(f.fullChanges, 2);
    // Syncing again keeps the open watch.
    f.watch.sync(true);
    EXPECT_EQ(f.watchesOpened, 1);
}

TEST(TrashWatch, PollsWhileTheFolderCannotBeWatchedAndWatchesOnceItCan) {
    Fixture f;
    f.watchable = false;
    f.watch.sync(true);
    f.loop.runPending();
    EXPECT_TRUE(f.watch.isPolling());
    EXPECT_FALSE(f.watch.isWatching());
    f.files.addFile(trash + "/a.txt");
    f.loop.advance(10);
    EXPECT_EQ(f.watch.count(), 0) << "the next look is not due yet";
    f.loop.advance(9);
    EXPECT_EQ(f.watch.count(), 1);
    // The folder can be watched again: the next sync follows its events and stops polling.
    f.watchable = true;
    f.watch.sync(true);
    f.loop.runPending();
    EXPECT_TRUE(f.watch.isWatching());
    EXPECT_FALSE(f.watch.isPolling());
    // The folder itself goes: the ended watch is let go so that the next sync opens a new one.
    f.gone();
    f.loop.runPending();
    EXPECT_FALSE(f.watch.isWatching());
    f.watch.sync(true);
    EXPECT_EQ(f.watchesOpened, 2);
}

TEST(TrashWatch, AnUnreadableTrashIsNotAnEmptyOne) {
    Fixture f;
    f.files.addFile(trash + "/a.txt");
    f.files.setAccessDenied(trash, true);
    f.watch.sync(true);
    f.loop.runPending();
    EXPECT_EQ(f.watch.count(), std::nullopt);
    EXPECT_FALSE(f.watch.isFull());
    f.files.setAccessDenied(trash, false);
    f.change();
    f.loop.runPending();
    EXPECT_EQ(f.watch.count(), 1);
    // No longer wanted: nothing is watched or polled and the Trash counts as empty.
    f.watch.sync(false);
    EXPECT_FALSE(f.watch.isWatching());
    EXPECT_FALSE(f.watch.isPolling());
    EXPECT_EQ(f.watch.count(), 0);
}

} // namespace TrashWatchTestFile
