/*
 * Exercises a folder watcher on real temporary folders: a test changes the disk, waits for events,
 * reads them, then checks what the callbacks collected. The watchers use manual delivery, so the
 * tests call waitForEvents and readEvents themselves. Most checks look at change bits gathered by
 * a shared fixture; one asks for entry names instead and runs its own read loop.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "Platform/Posix/InotifyFolderWatcher.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace FolderWatchTestFile {

using namespace Platform;
using Platform::Posix::InotifyFolderWatcher;
namespace fs = std::filesystem;

namespace {

// The callback captures this, so the object must stay where it was built. Members are destroyed in
// reverse order: watch goes before seen and watcher, which it depends on, and the temporary folder
// goes last.
struct WatchedFolder {
    TestSupport::TempDir dir;
    fs::path folder = dir / "watched";
    InotifyFolderWatcher watcher{InotifyFolderWatcher::Delivery::manual};
    std::vector<uint32_t> seen;
    std::unique_ptr<FolderWatch> watch;

    WatchedFolder() {
        // The folder must exist first, because watching a missing one yields an empty handle.
        fs::create_directories(folder);
        watch = watcher.watch(folder.string(), [this](uint32_t changes) { seen.push_back(changes); });
    }
    /// Delivers what the system reported, waiting for it to arrive (a real event, not a sleep).
    void deliver() {
        // A read that reports nothing does not end the loop if more events follow shortly. When
        // nothing arrives at all it simply returns, leaving the caller's checks on seen to fail.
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
    // Creating and filling the file may give several reports, so their union is compared; equality
    // also rejects any extra bit.
    EXPECT_EQ(w.all(), FolderChange::write);
}

TEST(FolderWatch, NamesTheEntriesThatChangedEachOncePerRead) {
    TestSupport::TempDir dir;
    const fs::path folder = dir / "watched";
    fs::create_directories(folder);
    // Both files exist before the watch starts, so their names can only come from the later rename
    // and removal.
    TestSupport::writeFile(folder / "old.txt", "x");
    TestSupport::writeFile(folder / "gone.txt", "x");
    InotifyFolderWatcher watcher{InotifyFolderWatcher::Delivery::manual};
    std::vector<FolderChanges> reports;
    auto watch = watcher.watch(
        folder.string(), FolderWatcher::OnNamedChange([&](const FolderChanges& c) { reports.push_back(c); }));
    ASSERT_TRUE(watch);
    {
        // A download written in many pieces before anyone reads.
        std::ofstream grow(folder / "big.iso", std::ios::binary);
        for (int i = 0; i < 50; ++i) {
            grow << std::string(4096, 'x');
            // Flushing pushes out each of the 50 pieces separately instead of leaving them in the
            // stream's buffer.
            grow.flush();
        }
    }
    fs::rename(folder / "old.txt", folder / "new.txt");
    fs::remove(folder / "gone.txt");
    const std::set<std::string> want{"big.iso", "old.txt", "new.txt", "gone.txt"};
    std::set<std::string> named;
    const auto end = std::chrono::steady_clock::now() + TestSupport::eventDeadline;
    // Events may be spread over several reads, so names are gathered until the set matches. An
    // unexpected name can never match and runs into the deadline.
    while (named != want && std::chrono::steady_clock::now() < end) {
        if (!watcher.waitForEvents(100)) continue;
        const auto before = reports.size();
        watcher.readEvents();
        for (auto i = before; i < reports.size(); ++i) {
            const auto& names = reports[i].names;
            EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size())
                << "a name comes once in one report";
            EXPECT_FALSE(reports[i].whole);
            EXPECT_EQ(reports[i].bits, FolderChange::write);
            named.insert(names.begin(), names.end());
        }
    }
    EXPECT_EQ(named, want);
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
        // Each row needs a fresh folder, since the action removes or moves it.
        WatchedFolder w;
        ASSERT_TRUE(w.watch) << row.name;
        row.act(w.folder);
        w.deliver();
        EXPECT_TRUE(w.all() & row.want) << row.name;
        // The handle is still held here, so the watcher itself must have dropped the watch.
        EXPECT_EQ(w.watcher.watchCount(), 0u) << row.name;
        const auto count = w.seen.size();
        // Only the moved row has this folder. Inotify follows the inode rather than the path, so a
        // watch left behind would still report this write.
        if (fs::exists(w.dir / "elsewhere")) TestSupport::writeFile(w.dir / "elsewhere" / "late.txt", "x");
        w.watcher.waitForEvents(100);
        w.watcher.readEvents();
        EXPECT_EQ(w.seen.size(), count) << row.name << ": nothing after the watch ended";
    }
}

TEST(FolderWatch, CancelledWatchStaysQuietAndAMissingFolderCannotBeWatched) {
    WatchedFolder w;
    std::vector<uint32_t> other;
    // This second watch proves that the event was really read, so an empty seen means the
    // cancelled watch was silent.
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
