/*
 * Checks what the real content source gives a bar: the items at its end, whether badges are read,
 * its running apps, and its recent apps once some are pinned. Each case makes its own World and
 * changes that world's preferences, folders or pinned list. It then either asks a source made in
 * the test, handing it the world's builder to read those stores through, or goes the whole way
 * through World::content or World::look and the bar's model. Cases about recent apps call start()
 * before any launch, because that is where the recents store begins to observe.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "Settings/FolderListStore.h"
#include "UI/Bar/Content/BarContentWorld.h"
#include "UI/Bar/Content/RealBarContentSource.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace RealBarContentSourceTestFile {

using namespace BarContentWorld;

namespace {

// The path launches an app and the identifier finds it again among the running ones, so both
// halves of a pair must name the same app.
const std::string atlasID = "com.example.atlas", atlasPath = "/Applications/Atlas.app";
const std::string mapsID = "com.example.maps", mapsPath = "/Applications/Maps.app";

/// The two-display desktop with two apps installed but not running: Atlas and Maps.
Platform::Sim::SimWorld worldWithTwoInstalledApps() {
    auto world = BarDesktop::world();
    for (const auto& [id, name] : {std::pair{atlasID, "Atlas"}, std::pair{mapsID, "Maps"}}) {
        Platform::Sim::SimInstalledApp installed;
        installed.app = app(0, id, name);
        installed.windows = {window(0, 0, Rect{200, 200, 500, 400}, mainDesk1)};
        world.installed.push_back(installed);
    }
    return world;
}

/// Launches the app at `path` and quits it again: the recent-app store records it.
void launchAndQuit(World& w, const std::string& path, const std::string& bundleID) {
    // The World constructor makes bundle folders for the apps already in its world, not for
    // installed ones, so this one is made before the launch.
    w.files.addFolder(path);
    w.desk->workspace().launchApplication(path, nullptr);
    // Virtual time: whatever the launch put on the loop for the next 1.5 seconds runs before the
    // running apps are read.
    w.advance(1.5);
    const auto running = w.desk->workspace().runningApplications();
    const auto launched =
        std::find_if(running.begin(), running.end(), [&](const auto& a) { return a.bundleID == bundleID; });
    // A failed ASSERT leaves this helper before the end iterator is dereferenced, but the calling
    // test carries on.
    ASSERT_NE(launched, running.end()) << bundleID;
    ASSERT_TRUE(w.desk->workspace().terminate(launched->pid));
    w.advance(1.5);
}

bool lists(const std::vector<RecentApp>& recents, const std::string& bundleID) {
    return std::any_of(recents.begin(), recents.end(),
                       [&](const RecentApp& r) { return r.bundleID == bundleID; });
}

// Looks one level into groups as well: Atlas grouped with Notes is found among the group's
// members, so it counts as pinned.
bool lists(const std::vector<PinnedBarApp>& pinned, const std::string& bundleID) {
    return std::any_of(pinned.begin(), pinned.end(), [&](const PinnedBarApp& p) {
        return p.bundleID == bundleID ||
               std::any_of(p.members.begin(), p.members.end(),
                           [&](const PinnedBarApp& m) { return m.bundleID == bundleID; });
    });
}

} // namespace

// The lists are compared whole, so a wrong order fails as much as a missing item. In each row the
// Trash is watched exactly when it is shown.
TEST(RealBarContentSource, TailFollowsTheSettingsInItsOrder) {
    const std::string projects = "/home/u/Projects";
    const BarAccessory shortcuts = BarAccessory::shortcuts(), folder = BarAccessory::folder(projects),
                       trashItem = BarAccessory::trash();
    struct Row {
        const char* name;
        bool showShortcuts, withFolder, showTrash;
        std::vector<BarAccessory> want;
        bool wantTrashWatched;
    };
    const Row rows[] = {
        {"nothing asked for", false, false, false, {}, false},
        {"the Trash alone", false, false, true, {trashItem}, true},
        {"a folder alone", false, true, false, {folder}, false},
        {"everything: Shortcuts, then folders, then the Trash",
         true,
         true,
         true,
         {shortcuts, folder, trashItem},
         true},
        {"Shortcuts and the Trash", true, false, true, {shortcuts, trashItem}, true},
    };
    for (const auto& r : rows) {
        // A new world per row keeps the folder of one row out of the next: the last row asks for
        // none, and nothing here would take away the one set before it.
        World w;
        w.files.addFolder(projects);
        w.defaults->set(Preferences::Keys::showShortcuts, r.showShortcuts);
        w.defaults->set(Preferences::Keys::showTrash, r.showTrash);
        if (r.withFolder) w.folders->set({BarFolder{projects, std::nullopt}}, FolderScope::shared());
        RealBarContentSource source;
        EXPECT_EQ(source.accessories(*w.builder, mainUUID), r.want) << r.name;
        EXPECT_EQ(source.watchesTrash(*w.builder), r.wantTrashWatched) << r.name;
    }
}

// The same source answers differently after the setting changes, so the preference has to be read
// at each call and not kept from the first.
TEST(RealBarContentSource, BadgesAreReadOnlyWhenAskedFor) {
    World w;
    RealBarContentSource source;
    w.defaults->set(Preferences::Keys::showNotificationBadges, true);
    EXPECT_TRUE(source.readsBadges(*w.builder));
    w.defaults->set(Preferences::Keys::showNotificationBadges, false);
    EXPECT_FALSE(source.readsBadges(*w.builder));
}

TEST(RealBarContentSource, RunningAppsOfADisplayLeaveOutThePinnedOnes) {
    World w;
    const BarKey key{mainUUID, "first"};
    w.start();
    BarCyclePlan::DisplayPlan plan;
    plan.displayID = mainDisplay;
    // The plan is written by hand with Notes as its one window owner, so exactly one running app
    // is expected, whatever else the desktop runs.
    plan.key = key;
    plan.windowPIDs = {notesPID};
    RealBarContentSource source;
    const auto snapshot = w.snapshot();
    auto apps = source.runningApps(*w.builder, plan, source.items(*w.builder, plan), snapshot);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].pid, notesPID);
    EXPECT_EQ(apps[0].name, "Notes");
    EXPECT_TRUE(apps[0].icon);

    // Pinned on the same key as the plan's, since pinned apps belong to one bar.
    w.pinned.pin(std::string("com.example.notes"), "/Applications/Notes.app", key);
    // Read again because the items passed above were taken before the pin. The snapshot stays the
    // same, so the pin alone accounts for Notes moving from the running apps to the pinned ones.
    const BarItems items = source.items(*w.builder, plan);
    ASSERT_EQ(items.pinned.size(), 1u);
    EXPECT_EQ(items.pinned[0].pid, std::optional<int32_t>(notesPID));
    EXPECT_TRUE(items.pinned[0].showsDot) << "its window is on this display";
    EXPECT_TRUE(source.runningApps(*w.builder, plan, items, snapshot).empty());
}

// Atlas is pinned in a different place in each row and looked for on both displays, while Maps is
// never pinned and must stay recent. With Atlas pinned on the main bar, for example, the main
// display lists it as pinned and the side display still lists it as recent.
TEST(RealBarContentSource, AnAppPinnedOnABarIsNoneOfThatBarsRecentApps) {
    const BarKey mainBar{mainUUID, "first"}, sideBar{sideUUID, "first"};
    enum class Pin { none, onThisBar, inAGroupOnThisBar, onTheOtherDisplaysBar };
    struct Row {
        const char* name;
        Pin pin;
        bool wantRecentOnMain, wantRecentOnSide;
    };
    const Row rows[] = {
        {"not pinned: a recent app on every bar", Pin::none, true, true},
        {"pinned on this bar: not among its recent apps", Pin::onThisBar, false, true},
        {"pinned as a group's member: not among its recent apps", Pin::inAGroupOnThisBar, false, true},
        {"pinned on another display's bar only: still a recent app here", Pin::onTheOtherDisplaysBar, true,
         false},
    };
    for (const auto& r : rows) {
        World w(worldWithTwoInstalledApps());
        w.start();
        launchAndQuit(w, atlasPath, atlasID);
        launchAndQuit(w, mapsPath, mapsID);
        switch (r.pin) {
        case Pin::none:
            break;
        case Pin::onThisBar:
            w.pinned.pin(atlasID, atlasPath, mainBar);
            break;
        case Pin::inAGroupOnThisBar:
            // Both apps are pinned on this bar first, then joined. Atlas is then found through the
            // group's members, which is the case this row is about.
            w.pinned.pin(std::string("com.example.notes"), "/Applications/Notes.app", mainBar);
            w.pinned.pin(atlasID, atlasPath, mainBar);
            ASSERT_TRUE(w.pinned.group(atlasID, "com.example.notes", mainBar)) << r.name;
            break;
        case Pin::onTheOtherDisplaysBar:
            w.pinned.pin(atlasID, atlasPath, sideBar);
            break;
        }
        // content() takes a new plan and snapshot on each call, so the pin shows without a look in
        // between.
        const BarContent onMain = w.content(mainDisplay), onSide = w.content(sideDisplay);
        // On either bar Atlas is expected in exactly one of the two lists, hence the negated flag
        // for the pinned one.
        EXPECT_EQ(lists(onMain.pinned, atlasID), !r.wantRecentOnMain) << r.name;
        EXPECT_EQ(lists(onSide.pinned, atlasID), !r.wantRecentOnSide) << r.name;
        EXPECT_EQ(lists(onMain.recents, atlasID), r.wantRecentOnMain) << r.name;
        EXPECT_EQ(lists(onSide.recents, atlasID), r.wantRecentOnSide) << r.name;
        EXPECT_TRUE(lists(onMain.recents, mapsID)) << r.name << ": the other recent app stays";
    }
}

TEST(RealBarContentSource, ARecentAppLeavesTheRecentAppsAtTheLookAfterItIsPinned) {
    World w(worldWithTwoInstalledApps());
    w.start();
    launchAndQuit(w, atlasPath, atlasID);
    launchAndQuit(w, mapsPath, mapsID);
    // The models hold what the last look wrote, so a look is needed after the launches and again
    // after the pin.
    w.look();
    ASSERT_TRUE(lists(w.model(mainDisplay).recents(), atlasID));
    // Kept for comparison, as the next look replaces the model's icon with one drawn from the
    // recent apps that remain.
    const auto stackBefore = w.model(mainDisplay).stackIcon();

    w.pinned.pin(atlasID, atlasPath, BarKey{mainUUID, "first"});
    w.look();
    EXPECT_TRUE(lists(w.model(mainDisplay).pinned(), atlasID));
    EXPECT_FALSE(lists(w.model(mainDisplay).recents(), atlasID)) << "pinned, it is no recent app any more";
    EXPECT_TRUE(lists(w.model(mainDisplay).recents(), mapsID));
    EXPECT_NE(w.model(mainDisplay).stackIcon(), stackBefore) << "the stack shows the recent apps left";
    EXPECT_TRUE(lists(w.model(sideDisplay).recents(), atlasID)) << "the other bar does not pin it";

    // Quitting it again records a newer launch, and still it stays out.
    launchAndQuit(w, atlasPath, atlasID);
    w.look();
    EXPECT_FALSE(lists(w.model(mainDisplay).recents(), atlasID));
}

} // namespace RealBarContentSourceTestFile
