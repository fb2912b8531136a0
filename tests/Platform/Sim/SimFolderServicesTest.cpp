/*
 * Runs the folder watcher, the slow listings, the trash emptier and the shortcuts tool of a
 * simulated desktop built from a JSON scenario. Changes reach the simulated file system through
 * the scenario's timeline or by direct calls, and the watcher queues its reports on the manual run
 * loop. A test therefore makes a change, turns the loop and then looks at what its callback
 * collected. Time is virtual, so timeline events and slow folders take no real waiting.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/SystemLocations.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SimFolderServicesTestFile {

using namespace Platform;
using Platform::Sim::SimDesktop;
using Platform::Sim::SimShortcuts;
using Platform::Sim::SimToolRunner;

namespace {

const char* servicesScenario = R"({
  "displays": [{"bounds": [0, 0, 1440, 900]}],
  "files": ["/home/u/Downloads/", "/home/u/Downloads/a.zip", "/home/u/.local/share/Trash/files/old.txt"],
  "shortcuts": {"list": [{"name": "Morning", "identifier": "1A2B-3C"}, {"name": "-dash"},
                         {"name": "Broken", "fails": true}]},
  "timeline": [{"at": 1, "event": "addFile", "path": "/home/u/Downloads/b.zip"},
               {"at": 2, "event": "moveFile", "from": "/home/u/Downloads", "to": "/home/u/Dl"}]
})";

// The desktop is built on the loop and the loop on the clock, so the members are declared in that
// order and destroyed in reverse. The system locations are installed before the desktop is created
// and taken out again with the world, so that no test leaves them to the next.
struct ServicesWorld {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;

    ServicesWorld() {
        SystemLocations::install(SystemLocations::forHome("/home/u", "", "/opt/tavrelin"));
        std::string error;
        desk = SimDesktop::fromScenario(servicesScenario, loop, clock, &error);
        // EXPECT and not ASSERT, since gtest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(desk) << error;
    }
    ~ServicesWorld() { SystemLocations::install(std::nullopt); }
};

} // namespace

TEST(SimFolderWatcher, ReportsChangesOnTheNextTurnUntilTheFolderMoves) {
    ServicesWorld w;
    std::vector<uint32_t> seen;
    auto watch = w.desk->folderWatcher().watch("/home/u/Downloads", [&](uint32_t c) { seen.push_back(c); });
    ASSERT_TRUE(watch);
    // The timeline runs from here: the first advance reaches the file added at 1, the second the
    // folder moved at 2.
    w.desk->start();
    w.loop.advance(1.0);
    EXPECT_EQ(seen, std::vector<uint32_t>{FolderChange::write}) << "the timeline added a file";
    w.loop.advance(1.0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], FolderChange::rename);
    // The move ended the watch by itself, without a call to cancel.
    EXPECT_EQ(w.desk->folderWatcher().watchCount(), 0u);
    // Both candidates are tried, the folder under its new path and a new folder at the old one;
    // the ended watch must follow neither.
    w.desk->fileSystem().addFile("/home/u/Dl/c.zip");
    w.desk->fileSystem().addFolder("/home/u/Downloads");
    w.desk->fileSystem().addFile("/home/u/Downloads/d.zip");
    w.loop.runPending();
    EXPECT_EQ(seen.size(), 2u) << "a moved folder's watch has ended";
}

TEST(SimFolderWatcher, ReportsTheFolderDeletedAndStaysQuietOnceCancelled) {
    ServicesWorld w;
    std::vector<uint32_t> seen, other;
    auto watch = w.desk->folderWatcher().watch("/home/u/Downloads", [&](uint32_t c) { seen.push_back(c); });
    auto cancelled =
        w.desk->folderWatcher().watch("/home/u/Downloads", [&](uint32_t c) { other.push_back(c); });
    cancelled->cancel();
    // The report is queued, so the callback stays silent until runPending below.
    w.desk->fileSystem().addFile("/home/u/Downloads/x");
    EXPECT_TRUE(seen.empty()) << "not inside the change itself";
    w.desk->fileSystem().remove("/home/u/Downloads");
    w.loop.runPending();
    // Both changes happened before the loop ran, yet the deletion keeps its own report after the
    // write instead of being merged into it.
    EXPECT_EQ(seen, (std::vector<uint32_t>{FolderChange::write, FolderChange::deleted}));
    EXPECT_TRUE(other.empty());
    EXPECT_FALSE(w.desk->folderWatcher().watch("/home/u/Missing", [](uint32_t) {}));
    // A plain file cannot be watched, just as a missing folder cannot.
    EXPECT_FALSE(w.desk->folderWatcher().watch("/home/u/.local/share/Trash/files/old.txt", [](uint32_t) {}));
}

// Each row makes one change and gives the entry names that the reports must carry. When the folder
// itself is affected there is no entry to name, and the whole flag is set instead.
TEST(SimFolderWatcher, NamesTheEntryEachChangeConcerns) {
    struct Row {
        const char* what;
        std::function<void(SimFileSystem&)> change;
        std::vector<std::string> names;
        bool whole;
    };
    const std::string dl = "/home/u/Downloads";
    const Row rows[] = {
        {"a file added", [&](SimFileSystem& f) { f.addFile(dl + "/new.pdf"); }, {"new.pdf"}, false},
        {"a file growing", [&](SimFileSystem& f) { f.growFile(dl + "/a.zip"); }, {"a.zip"}, false},
        {"a file removed", [&](SimFileSystem& f) { f.remove(dl + "/a.zip"); }, {"a.zip"}, false},
        {"a folder added", [&](SimFileSystem& f) { f.addFolder(dl + "/Sub"); }, {"Sub"}, false},
        {"a file renamed",
         [&](SimFileSystem& f) { f.move(dl + "/a.zip", dl + "/b.zip"); },
         {"a.zip", "b.zip"},
         false},
        {"a file trashed", [&](SimFileSystem& f) { f.moveToTrash(dl + "/a.zip"); }, {"a.zip"}, false},
        {"the folder removed", [&](SimFileSystem& f) { f.remove(dl); }, {}, true},
        {"the folder closed to us", [&](SimFileSystem& f) { f.setAccessDenied(dl, true); }, {}, true},
    };
    for (const auto& r : rows) {
        // A new world for each row, as several rows need a.zip still in place.
        ServicesWorld w;
        std::vector<FolderChanges> seen;
        // The explicit type selects the watch overload that delivers names; the tests above use
        // the one that delivers bare change flags.
        auto watch = w.desk->folderWatcher().watch(
            dl, FolderWatcher::OnNamedChange([&](const FolderChanges& c) { seen.push_back(c); }));
        ASSERT_TRUE(watch);
        r.change(w.desk->fileSystem());
        w.loop.runPending();
        // Names are joined over all reports, so a rename may arrive as one report or as two, as
        // long as a.zip comes before b.zip.
        std::vector<std::string> names;
        bool whole = false;
        for (const auto& c : seen) {
            names.insert(names.end(), c.names.begin(), c.names.end());
            whole = whole || c.whole;
        }
        EXPECT_EQ(names, r.names) << r.what;
        EXPECT_EQ(whole, r.whole) << r.what;
    }
    // Growing a missing file or a folder changes nothing and tells nothing.
    ServicesWorld w;
    EXPECT_FALSE(w.desk->fileSystem().growFile("/home/u/Downloads/missing"));
    EXPECT_FALSE(w.desk->fileSystem().growFile("/home/u/Downloads"));
}

TEST(SimFileSystem, ASlowFolderOfTheScenarioTakesItsTimeOnTheDesktopsClock) {
    // A huge or distant folder: its listing holds up whoever reads it, and only its listing.
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::string error;
    // The slow folder is written with a trailing slash and read below without one; both must mean
    // the same folder.
    const auto desk = SimDesktop::fromScenario(R"({"displays": [{"bounds": [0, 0, 1440, 900]}],
        "files": ["/home/u/Downloads/a.zip", "/home/u/Documents/b.txt"],
        "slowFolders": {"/home/u/Downloads/": 40}})",
                                               loop, clock, &error);
    ASSERT_TRUE(desk) << error;
    struct Row {
        const char* name;
        std::function<bool()> read;
        double seconds;
    };
    auto& files = desk->fileSystem();
    const Row rows[] = {
        {"the slow folder listed", [&] { return files.visibleEntries("/home/u/Downloads").has_value(); }, 40},
        {"another folder listed", [&] { return files.visibleEntries("/home/u/Documents").has_value(); }, 0},
        {"one entry of the slow folder looked at",
         [&] { return files.visibleEntry("/home/u/Downloads", "a.zip").has_value(); }, 0},
    };
    for (const Row& r : rows) {
        // The read itself moves the virtual clock forward, so the difference in uptime is what it
        // cost: 40 for the slow listing, 0 for the others.
        const double before = clock.uptime();
        EXPECT_TRUE(r.read()) << r.name;
        EXPECT_DOUBLE_EQ(clock.uptime() - before, r.seconds) << r.name;
    }
    EXPECT_FALSE(SimDesktop::fromScenario(
        R"({"displays": [{"bounds": [0, 0, 1440, 900]}], "slowFolders": {"Downloads": 4}})", loop, clock,
        &error))
        << "a path that is not absolute";
    // The message has to name the key at fault, so that a scenario's mistake can be found.
    EXPECT_NE(error.find("slowFolders"), std::string::npos) << error;
}

TEST(SimTrashEmptier, EmptiesTheWorldsTrashAndReportsLockedItems) {
    ServicesWorld w;
    auto& files = w.desk->fileSystem();
    const std::string trash = SystemLocations::current().trashFolder;
    files.addFile(trash + "/locked/inner.txt");
    // The lock is on the inner file, but the failure is reported for the trash's direct child that
    // holds it. That child stays, so one entry is left after emptying.
    files.setLocked(trash + "/locked/inner.txt", true);
    std::vector<uint32_t> seen;
    auto watch = w.desk->folderWatcher().watch(trash, [&](uint32_t c) { seen.push_back(c); });

    const TrashEmptyResult r = w.desk->trashEmptier().emptyTrash();
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.failedItems, std::vector<std::string>{trash + "/locked"});
    EXPECT_EQ(files.entryCount(trash), std::optional<std::int64_t>(1));
    w.loop.runPending();
    EXPECT_FALSE(seen.empty()) << "the Trash's watchers hear it emptied";

    files.setLocked(trash + "/locked/inner.txt", false);
    // With the lock gone, a second run finishes what the first one left.
    EXPECT_EQ(w.desk->trashEmptier().emptyTrash(), (TrashEmptyResult{true, {}}));
    EXPECT_EQ(files.entryCount(trash), std::optional<std::int64_t>(0));
}

TEST(SimToolRunner, AnswersTheScenariosShortcuts) {
    ServicesWorld w;
    auto& tools = w.desk->toolRunner();
    ASSERT_EQ(tools.shortcutsTool(), std::optional<std::string>(SimToolRunner::toolPath));
    const std::string tool = *tools.shortcutsTool();
    // A shortcut without an identifier is listed by its bare name, with no empty brackets.
    EXPECT_EQ(tools.run(tool, {"list", "--show-identifiers"}, 10),
              (ToolResult{0, "Morning (1A2B-3C)\n-dash\nBroken\n", false}));
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int status;
    };
    // The dash rows differ only in "--": with it "-dash" is a name and runs with 0, without it the
    // same text is taken for an option and gives 64.
    const Row rows[] = {
        {"by identifier", {"run", "1A2B-3C"}, 0},
        {"by name", {"run", "Morning"}, 0},
        {"dash name after --", {"run", "--", "-dash"}, 0},
        {"dash name read as an option", {"run", "-dash"}, 64},
        {"failing shortcut", {"run", "Broken"}, 1},
        {"unknown shortcut", {"run", "Evening"}, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(tools.run(tool, row.args, 10).status, row.status) << row.name;
    EXPECT_EQ(tools.run("/bin/sh", {"-c", "true"}, 10).status, -1) << "no other tool exists in the world";
    // One listing, the six rows and the refused /bin/sh make 8, so a run is recorded even when the
    // tool does not exist.
    EXPECT_EQ(tools.runs().size(), 2u + std::size(rows));

    // This is a copy, so the changed mode has no effect until setShortcuts hands it back.
    SimShortcuts hanging = tools.shortcuts();
    hanging.mode = SimShortcuts::Mode::hanging;
    tools.setShortcuts(hanging);
    EXPECT_EQ(tools.run(tool, {"list", "--show-identifiers"}, 10), (ToolResult{-1, "", true}));
    // Default shortcuts mean that the tool itself is absent, which is different from a tool with
    // nothing to list.
    tools.setShortcuts({});
    EXPECT_EQ(tools.shortcutsTool(), std::nullopt) << "a world without the tool";
}

} // namespace SimFolderServicesTestFile
