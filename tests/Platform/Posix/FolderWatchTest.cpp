#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Posix/InotifyFolderWatcher.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace FolderWatchTestFile {

using namespace Platform;
using Platform::Posix::InotifyFolderWatcher;
namespace fs = std::filesystem;

namespace {

struct WatchedFolder {
    TestSupport::TempDir dir;
    fs::path folder = dir / "watched";
    InotifyFolderWatcher watcher{InotifyFolderWatcher::Delivery::manual};
    std::vector<uint32_t> seen;
    std::unique_ptr<FolderWatch> watch;

    WatchedFolder() {
        fs::create_directories(folder);
        watch = watcher.watch(folder.string(), [this](uint32_t changes) { seen.push_back(changes); });
    }
    /// Delivers what the system reported, waiting for it to arrive (a real event, not a sleep).
    void deliver() {
        while (watcher.waitForEvents(2000))
            if (watcher.readEvents() > 0 || !watcher.waitForEvents(50)) break;
    }
    uint32_t all() const {
        uint32_t bits = 0;
        for (auto b : seen)
            bits |= b;
        return bits;
    }
};

} // namespace

TEST(FolderWatch, ReportsAnEntryAddedInside) {
    WatchedFolder w;
    ASSERT_TRUE(w.watch);
    EXPECT_FALSE(w.watcher.waitForEvents(0)) << "nothing to read while nothing changes";
    TestSupport::writeFile(w.folder / "new.txt", "x");
    w.deliver();
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(w.all(), FolderChange::write);
}

TEST(FolderWatch, ReportsTheFolderItselfDeletedOrMovedAndThenEnds) {
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> act;
        uint32_t want;
    };
    const Row rows[] = {
        {"deleted", [](const fs::path& f) { fs::remove_all(f); }, FolderChange::deleted},
        {"moved", [](const fs::path& f) { fs::rename(f, f.parent_path() / "elsewhere"); },
         FolderChange::rename},
    };
    for (const auto& row : rows) {
        WatchedFolder w;
        ASSERT_TRUE(w.watch) << row.name;
        row.act(w.folder);
        w.deliver();
        EXPECT_TRUE(w.all() & row.want) << row.name;
        EXPECT_EQ(w.watcher.watchCount(), 0u) << row.name;
        const auto count = w.seen.size();
        if (fs::exists(w.dir / "elsewhere")) TestSupport::writeFile(w.dir / "elsewhere" / "late.txt", "x");
        w.watcher.waitForEvents(100);
        w.watcher.readEvents();
        EXPECT_EQ(w.seen.size(), count) << row.name << ": nothing after the watch ended";
    }
}

TEST(FolderWatch, CancelledWatchStaysQuietAndAMissingFolderCannotBeWatched) {
    WatchedFolder w;
    std::vector<uint32_t> other;
    auto second = w.watcher.watch(w.folder.string(), [&](uint32_t c) { other.push_back(c); });
    ASSERT_TRUE(second);
    w.watch.reset();
    TestSupport::writeFile(w.folder / "new.txt", "x");
    w.deliver();
    EXPECT_TRUE(w.seen.empty());
    EXPECT_FALSE(other.empty()) << "the other watch of the same folder still hears it";
    second.reset();
    EXPECT_EQ(w.watcher.watchCount(), 0u);

    EXPECT_FALSE(w.watcher.watch((w.dir / "missing").string(), [](uint32_t) {}));
    TestSupport::writeFile(w.dir / "plain.txt", "x");
    EXPECT_FALSE(w.watcher.watch((w.dir / "plain.txt").string(), [](uint32_t) {})) << "a file is no folder";
}

} // namespace FolderWatchTestFile
