// The apps gathered from processes, alone: windows' owners handed in, no server.
#include <gtest/gtest.h>

#include <unistd.h>

#include "Platform/X11/X11ProcessApps.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace ProcessAppsTest {

using namespace Platform;
using namespace Platform::X11;

/// Process numbers far up the range that no process here has: /proc tells nothing of them and they
/// count as gone.
constexpr int32_t xtermA = 4190001, xtermB = 4190002, xclock = 4190003;

X11Client window(uint32_t id, int32_t pid, std::string wmClass) {
    X11Client c;
    c.id = id;
    c.pid = pid;
    c.wmInstance = wmClass;
    c.wmClass = std::move(wmClass);
    c.traits.appWindow = true;
    return c;
}

/// The windows of a world, bottom first, and how often the apps asked for first windows.
struct Windows {
    std::vector<X11Client> stacking;
    int asked = 0;
    X11ProcessApps::WindowCounts owners() const {
        X11ProcessApps::WindowCounts counts;
        for (const auto& c : stacking)
            ++counts[c.pid];
        return counts;
    }
    X11ProcessApps::FirstWindows first() {
        return [this](const std::unordered_set<int32_t>& wanted) {
            ++asked;
            std::vector<const X11Client*> out;
            std::unordered_set<int32_t> found;
            for (const auto& c : stacking)
                if (wanted.count(c.pid) && found.insert(c.pid).second) out.push_back(&c);
            return out;
        };
    }
};

DesktopEntry entry(std::string id, std::string name, std::string wmClass = {}) {
    DesktopEntry e;
    e.id = std::move(id);
    e.path = "/usr/share/applications/" + e.id + ".desktop";
    e.type = "Application";
    e.name = std::move(name);
    e.startupWMClass = std::move(wmClass);
    return e;
}

TEST(X11ProcessApps, ProcessesOfOneIdentityAreOneAppUnderAKeyThatOutlivesTheFirstProcess) {
    X11ProcessApps apps;
    apps.setEntries({entry("debian-xterm", "XTerm", "XTerm")});
    Windows w;
    w.stacking = {window(1, xtermA, "XTerm"), window(2, xclock, "XClock"), window(3, xtermB, "XTerm")};
    const auto came = apps.recompute(w.owners(), true, w.first());
    EXPECT_TRUE(came.changed);
    EXPECT_TRUE(came.ended.empty());
    ASSERT_EQ(apps.apps().size(), 2u);
    const X11App xterm = apps.apps()[0];
    EXPECT_EQ(xterm.id, "debian-xterm");
    EXPECT_EQ(xterm.processes, (std::vector<int32_t>{xtermA, xtermB}));
    EXPECT_EQ(X11ProcessApps::appName(xterm), "XTerm");
    // No entry names the xclock: its id comes from its window class, its name from the class too.
    EXPECT_EQ(apps.apps()[1].id, "wmclass:XClock");
    EXPECT_EQ(X11ProcessApps::appName(apps.apps()[1]), "XClock");
    // Keys are no process's, and any process of the app finds it.
    EXPECT_GE(xterm.pid, X11App::firstKey);
    EXPECT_EQ(apps.appKeyOf(xtermB), xterm.pid);
    EXPECT_EQ(apps.appKeyOf(xterm.pid), xterm.pid);
    ASSERT_NE(apps.findApp(xtermA), nullptr);
    EXPECT_EQ(apps.findApp(xtermA)->pid, xterm.pid);

    // The first process ends: the app goes on under its key.
    w.stacking.erase(w.stacking.begin());
    EXPECT_TRUE(apps.recompute(w.owners(), true, w.first()).ended.empty());
    ASSERT_NE(apps.findApp(xtermB), nullptr);
    EXPECT_EQ(apps.findApp(xtermB)->pid, xterm.pid);
    EXPECT_EQ(apps.findApp(xtermA), nullptr);

    // Its last one ends: the app ends, and its key finds nothing.
    w.stacking.pop_back();
    const auto gone = apps.recompute(w.owners(), true, w.first());
    EXPECT_EQ(gone.ended, (std::vector<int32_t>{xterm.pid}));
    EXPECT_EQ(apps.appKeyOf(xterm.pid), 0);
    EXPECT_EQ(apps.apps().size(), 1u);
}

TEST(X11ProcessApps, NothingIsAskedWhileNoProcessGainedOrLostItsWindows) {
    X11ProcessApps apps;
    Windows w;
    w.stacking = {window(1, xclock, "XClock")};
    apps.recompute(w.owners(), true, w.first());
    ASSERT_EQ(w.asked, 1);
    // Another window of a process that has one already: the apps stand as they are.
    w.stacking.push_back(window(2, xclock, "XClock"));
    const auto same = apps.recompute(w.owners(), false, w.first());
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(w.asked, 1);
    // Gathering again all the same keeps every key.
    const int32_t key = apps.apps().at(0).pid;
    EXPECT_FALSE(apps.recompute(w.owners(), false, w.first(), true).changed);
    EXPECT_EQ(apps.apps().at(0).pid, key);
}

TEST(X11ProcessApps, ALaunchedProcessIsAnAppBeforeItsFirstWindowAndKeepsItsEntry) {
    X11ProcessApps apps;
    const DesktopEntry editor = entry("org.example.Editor", "Editor");
    apps.setEntries({editor});
    // Our own process stands for one we launched: it lives on.
    const int32_t self = static_cast<int32_t>(::getpid());
    const auto launched = apps.launched(self, editor);
    EXPECT_TRUE(launched.changed);
    ASSERT_EQ(apps.apps().size(), 1u);
    EXPECT_TRUE(apps.apps()[0].launchedByUs);
    EXPECT_EQ(apps.apps()[0].entry, editor);
    Windows w;
    // No window yet: it stays.
    EXPECT_FALSE(apps.recompute(w.owners(), false, w.first()).changed);
    ASSERT_EQ(apps.apps().size(), 1u);
    // Its first window, of a class no entry names, leaves the entry it came from.
    w.stacking = {window(5, self, "Whatever")};
    apps.recompute(w.owners(), true, w.first());
    ASSERT_EQ(apps.apps().size(), 1u);
    EXPECT_EQ(apps.apps()[0].id, "org.example.Editor");
    // Once it is no longer ours to wait for and has no window, it ends.
    w.stacking.clear();
    apps.launchedEnded(self);
    EXPECT_EQ(apps.recompute(w.owners(), true, w.first()).ended.size(), 1u);
    EXPECT_TRUE(apps.apps().empty());
}

TEST(X11ProcessApps, ABatchKeepsTheAppsAsTheyWereOnlyWhenTheyChanged) {
    X11ProcessApps apps;
    Windows w;
    apps.beginBatch();
    apps.recompute(w.owners(), false, w.first());
    EXPECT_FALSE(apps.endBatch().has_value());
    apps.beginBatch();
    w.stacking = {window(1, xclock, "XClock")};
    apps.recompute(w.owners(), true, w.first());
    const auto before = apps.endBatch();
    ASSERT_TRUE(before.has_value());
    EXPECT_TRUE(before->empty());
    EXPECT_EQ(apps.apps().size(), 1u);
}

TEST(X11ProcessApps, PolicyFollowsTheWindowsTaskbarsListNotTheEntrysPlaceInMenus) {
    struct Row {
        const char* name;
        bool noDisplay;
        X11ProcessApps::WindowCounts appWindows, taskbarWindows;
        ActivationPolicy want;
    };
    const Row rows[] = {
        {"a window taskbars list", false, {{20, 1}}, {{20, 1}}, ActivationPolicy::regular},
        {"windows, none of them listed", false, {{20, 2}}, {}, ActivationPolicy::accessory},
        {"no window yet", false, {}, {}, ActivationPolicy::regular},
        // An entry kept out of the menus hides the app from menus, not from the bars.
        {"an entry kept out of the menus, a window listed",
         true,
         {{20, 1}},
         {{20, 1}},
         ActivationPolicy::regular},
        {"an entry kept out of the menus, no window listed",
         true,
         {{20, 1}},
         {},
         ActivationPolicy::accessory},
        {"an entry kept out of the menus, no window yet", true, {}, {}, ActivationPolicy::regular},
        {"a listed window of its second process",
         false,
         {{10, 1}, {20, 1}},
         {{20, 1}},
         ActivationPolicy::regular},
    };
    for (const auto& r : rows) {
        X11App app;
        app.processes = {10, 20};
        if (r.noDisplay) {
            app.entry = entry("org.example.Hidden", "Hidden");
            app.entry->noDisplay = true;
        }
        EXPECT_EQ(X11ProcessApps::policyOf(app, r.appWindows, r.taskbarWindows), r.want) << r.name;
    }
}

} // namespace ProcessAppsTest
