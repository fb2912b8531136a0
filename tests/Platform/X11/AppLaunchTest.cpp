/*
 * Checks what a started app is given, and how running processes are put together as apps.
 * AppLaunch::environment filters a null-terminated list of variables and sets PWD, and
 * AppLaunch::workingFolder picks the folder to start in. X11App::gather takes the processes found
 * now, the apps of the last round and a source of new keys, and returns the apps of this round.
 * Its tests feed each result into the next call, since an app keeps its key only through the list
 * handed back in.
 */
#include "Platform/X11/AppLaunch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Platform/X11/DesktopEntry.h"
#include "Platform/X11/X11Desktop.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace AppLaunchTestFile {

using namespace Platform::X11;

TEST(AppLaunch, OnlyTheVariablesSetForTavrelinAloneAreLeftOut) {
    // Built like the environ array of a process, ended by a null pointer. What goes is the name
    // QT_QPA_PLATFORM itself, with or without a value, and names that begin with TAVRELIN_.
    // QT_QPA_PLATFORMTHEME only begins like the first, and MY_TAVRELIN_NOTE has the prefix in its
    // middle, so both stay.
    const char* const ours[] = {
        "PATH=/usr/bin",
        "QT_QPA_PLATFORM=offscreen",
        "HOME=/home/ann",
        "TAVRELIN_DESKTOP=sim",
        "QT_QPA_PLATFORMTHEME=gtk3", // a variable every Qt app reads, set for the whole session
        "TAVRELIN_=1",
        "QT_QPA_PLATFORM",
        "MY_TAVRELIN_NOTE=kept",
        "TAVRELIN=not ours: no underscore",
        "DISPLAY=:0",
        "TAVRELIN_SCENARIO=/tmp/a=b.json",
        nullptr,
    };
    // The variables kept stay in their order. No PWD came in, so the new one is added at the end.
    EXPECT_EQ(AppLaunch::environment(ours, "/home/ann"),
              (std::vector<std::string>{"PATH=/usr/bin", "HOME=/home/ann", "QT_QPA_PLATFORMTHEME=gtk3",
                                        "MY_TAVRELIN_NOTE=kept", "TAVRELIN=not ours: no underscore",
                                        "DISPLAY=:0", "PWD=/home/ann"}));
    // A null list counts as an empty environment, and PWD is still added.
    EXPECT_EQ(AppLaunch::environment(nullptr, "/"), std::vector<std::string>{"PWD=/"});
}

TEST(AppLaunch, PwdNamesTheFolderTheAppStartsInNotTavrelins) {
    struct Row {
        const char* name;
        std::vector<const char*> environment;
        std::vector<std::string> want;
    };
    const Row rows[] = {
        {"ours replaced in its place",
         {"HOME=/home/ann", "PWD=/opt/tavrelin/build", "LANG=fr_FR.UTF-8"},
         {"HOME=/home/ann", "PWD=/srv/work place", "LANG=fr_FR.UTF-8"}},
        {"none: one added", {"HOME=/home/ann"}, {"HOME=/home/ann", "PWD=/srv/work place"}},
        {"twice: one left", {"PWD=/a", "X=1", "PWD=/b"}, {"PWD=/srv/work place", "X=1"}},
        {"a name that only begins so is another variable", {"PWDX=/a"}, {"PWDX=/a", "PWD=/srv/work place"}},
        // A fresh start was in no folder before: `cd -` must not lead into Tavrelin's.
        {"the folder Tavrelin was in before left out",
         {"OLDPWD=/home/ann/src", "PWD=/opt/tavrelin", "X=1"},
         {"PWD=/srv/work place", "X=1"}},
        {"another variable whose name ends so kept",
         {"MY_OLDPWD=/a", "OLDPWD2=/b"},
         {"MY_OLDPWD=/a", "OLDPWD2=/b", "PWD=/srv/work place"}},
    };
    // Taken by value, because the row's list is changed below and the table is const.
    for (auto r : rows) {
        // The function has only a pointer and no length, so it would read past the vector's end
        // without this null.
        r.environment.push_back(nullptr);
        EXPECT_EQ(AppLaunch::environment(r.environment.data(), "/srv/work place"), r.want) << r.name;
    }
}

TEST(AppLaunch, AnAppStartsInItsEntrysFolderElseInTheHomeFolder) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir / "home");
    std::filesystem::create_directories(dir / "work place");
    std::ofstream(dir / "file") << "not a folder\n";
    const std::string home = (dir / "home").string();
    const std::string work = (dir / "work place").string();
    // Path= is read with its escapes undone, as every string of an entry.
    const auto entry = DesktopEntries::parse("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n"
                                             "Path=" +
                                             (dir / "work\\splace").string() + "\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->workingFolder, work);
    EXPECT_EQ(AppLaunch::workingFolder(*entry, home), work);

    struct Row {
        const char* name;
        std::string path, home, want;
    };
    // The order is the entry's folder, then the home folder, then "/". A choice counts only if it
    // is an absolute path to an existing folder: the file fails although it exists, and "work
    // place" fails although a folder of that name lies in the temporary folder.
    const std::vector<Row> rows{
        {"no Path=", "", home, home},
        {"a relative Path=", "work place", home, home},
        {"a Path= that is gone", (dir / "gone").string(), home, home},
        {"a Path= that is a file", (dir / "file").string(), home, home},
        {"no home either", "", (dir / "no home").string(), "/"},
        {"an empty home", "", "", "/"},
    };
    for (const auto& r : rows) {
        // A fresh copy for each row, so that only the folder differs.
        DesktopEntry e = *entry;
        e.workingFolder = r.path;
        EXPECT_EQ(AppLaunch::workingFolder(e, r.home), r.want) << r.name;
    }
}

namespace {
// The fallback name carries the process number, so a test can read from an app which process named
// it.
X11App process(int32_t pid, std::string id, bool launchedByUs = false) {
    X11App a;
    a.pid = pid;
    a.id = std::move(id);
    a.fallbackName = "process " + std::to_string(pid);
    a.launchedByUs = launchedByUs;
    return a;
}

/// Keys as the desktop gives them: each new, counting from 1000.
struct Keys {
    // Raised before it is returned, so the first key is 1000. The process numbers in these tests
    // are all below that, so a key cannot be mistaken for one.
    int32_t last = 999;
    std::function<int32_t()> make() {
        // The function refers to this object and counts in it, so the object must outlive it.
        // Tests read the last key given from here.
        return [this] { return ++last; };
    }
};
} // namespace

// Apps come out in the order in which their first process stands in the list: 10 and 30 share an
// identity and become the first app, though 20 lies between them.
TEST(X11App, TheProcessesOfOneIdentityAreOneApp) {
    const std::vector<X11App> processes{process(10, "debian-xterm"), process(20, "mousepad"),
                                        process(30, "debian-xterm", true), process(40, ""), process(50, "")};
    Keys keys;
    const auto apps = X11App::gather(processes, {}, keys.make());
    ASSERT_EQ(apps.size(), 4u);
    EXPECT_EQ(apps[0].processes, (std::vector<int32_t>{10, 30}));
    EXPECT_EQ(apps[0].fallbackName, "process 10");
    EXPECT_TRUE(apps[0].launchedByUs); // one of its processes was
    EXPECT_EQ(apps[1].processes, (std::vector<int32_t>{20}));
    // Processes not identified yet are never put together.
    EXPECT_EQ(apps[2].processes, (std::vector<int32_t>{40}));
    EXPECT_EQ(apps[3].processes, (std::vector<int32_t>{50}));
    // Each a key of its own, none of them a process.
    EXPECT_EQ((std::vector<int32_t>{apps[0].pid, apps[1].pid, apps[2].pid, apps[3].pid}),
              (std::vector<int32_t>{1000, 1001, 1002, 1003}));
}

TEST(X11App, TheProcessStartedFirstNamesAndDatesANewApp) {
    // Every process here has the same identity, so the start dates alone decide which one names
    // the app.
    auto started = [](int32_t pid, std::optional<double> date) {
        X11App a = process(pid, "debian-xterm");
        a.launchDate = date;
        return a;
    };
    struct Row {
        const char* name;
        std::vector<X11App> processes;
        int32_t first;
    };
    // In the second row 20 is listed first with 101.5, but 10 started at 100.0 and names the app.
    // A known start goes before an unknown one, and the order of the list decides only when no
    // start is known.
    const Row rows[] = {
        {"found in the order they started", {started(10, 100.0), started(20, 101.5)}, 10},
        {"found later than it started", {started(20, 101.5), started(10, 100.0)}, 10},
        {"only one start known", {started(20, std::nullopt), started(10, 100.0)}, 10},
        {"no start known: the first found", {started(20, std::nullopt), started(10, std::nullopt)}, 20},
    };
    for (const auto& r : rows) {
        // New for each row, so that the app's key is 1000 every time.
        Keys keys;
        const auto apps = X11App::gather(r.processes, {}, keys.make());
        ASSERT_EQ(apps.size(), 1u) << r.name;
        EXPECT_EQ(apps[0].fallbackName, "process " + std::to_string(r.first)) << r.name;
        EXPECT_EQ(apps[0].pid, 1000) << r.name;
    }
}

TEST(X11App, AnAppKeepsItsKeyNameAndStartWhileAnyOfItsProcessesLives) {
    Keys keys;
    X11App first = process(30, "debian-xterm");
    first.launchDate = 100.0;
    const auto before = X11App::gather({first}, {}, keys.make());
    ASSERT_EQ(before.size(), 1u);
    const int32_t key = before[0].pid;
    // A second process joins; then the one it began with ends; then the second is replaced in turn.
    const auto joined = X11App::gather({process(10, "debian-xterm"), first}, before, keys.make());
    // The processes go from 30 to 10 and 30, to 10 and 70, to 70 alone. Neighbouring rounds always
    // share a process, and that carries the app on although none of the first round is left at the
    // end.
    const auto firstGone =
        X11App::gather({process(10, "debian-xterm"), process(70, "debian-xterm")}, joined, keys.make());
    const auto allNew = X11App::gather({process(70, "debian-xterm")}, firstGone, keys.make());
    // The three lists are reached by pointer, which avoids copying them into the loop's list.
    for (const auto* apps : {&joined, &firstGone, &allNew}) {
        ASSERT_EQ(apps->size(), 1u);
        EXPECT_EQ((*apps)[0].pid, key);
        EXPECT_EQ((*apps)[0].fallbackName, "process 30");
        // Processes 10 and 70 have no start date, so 100.0 can only come from the app of the round
        // before.
        EXPECT_EQ((*apps)[0].launchDate, 100.0);
    }
    EXPECT_EQ(firstGone[0].processes, (std::vector<int32_t>{10, 70}));
    // The source of keys was asked once, for the first round. A key taken and thrown away would
    // show here as 1001.
    EXPECT_EQ(keys.last, 1000) << "no app began";

    // Another app is new, with a key of its own; once every process has ended, the identity's next
    // process is a new app.
    const auto other =
        X11App::gather({process(80, "mousepad"), process(70, "debian-xterm")}, allNew, keys.make());
    ASSERT_EQ(other.size(), 2u);
    // The mousepad stands first in the list but is the new app, so it takes the next key while the
    // xterm keeps 1000.
    EXPECT_EQ(other[0].pid, 1001);
    EXPECT_EQ(other[1].pid, key);
    // This round has no xterm, so its app is missing from the list handed to the next call and
    // nothing is left to carry its key on.
    const auto ended = X11App::gather({process(80, "mousepad")}, other, keys.make());
    const auto again =
        X11App::gather({process(80, "mousepad"), process(90, "debian-xterm")}, ended, keys.make());
    ASSERT_EQ(again.size(), 2u);
    // A key is not used twice: after 1000 and 1001 the new xterm gets 1002.
    EXPECT_EQ(again[1].pid, 1002);
    EXPECT_EQ(again[1].fallbackName, "process 90");
}

TEST(X11App, AProcessIdentifiedLaterGoesOnAsItsAppOrJoinsTheOneOfItsIdentity) {
    Keys keys;
    // Two unidentified processes are two apps, with the keys 1000 for process 10 and 1001 for
    // process 20.
    const auto unknown = X11App::gather({process(10, ""), process(20, "")}, {}, keys.make());
    ASSERT_EQ(unknown.size(), 2u);
    // Process 10 turns out to be an xterm, 20 a mousepad that runs already as 30.
    const auto mousepad =
        X11App::gather({process(10, ""), process(20, ""), process(30, "mousepad")}, unknown, keys.make());
    ASSERT_EQ(mousepad.size(), 3u);
    // Process 30 has become an app with the key 1002 by now. Process 10 is alone in its identity
    // and keeps 1000. Process 20 could go on as 1001 or join 1002, and the app that already had
    // the identity wins, so 1001 is gone.
    const auto known =
        X11App::gather({process(10, "debian-xterm"), process(20, "mousepad"), process(30, "mousepad")},
                       mousepad, keys.make());
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(known[0].pid, unknown[0].pid) << "the xterm goes on as the app process 10 was";
    EXPECT_EQ(known[0].id, "debian-xterm");
    EXPECT_EQ(known[1].pid, mousepad[2].pid) << "the mousepad that ran goes on; process 20's app ends";
    EXPECT_EQ(known[1].processes, (std::vector<int32_t>{20, 30}));
}

} // namespace AppLaunchTestFile
