#include <gtest/gtest.h>

#include "Settings/FolderListStore.h"
#include "UI/Bar/Content/RealBarContentSource.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace RealBarContentSourceTestFile {

using namespace BarControllerWorld;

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
        World w;
        w.files.addFolder(projects);
        w.defaults->set(Preferences::Keys::showShortcuts, r.showShortcuts);
        w.defaults->set(Preferences::Keys::showTrash, r.showTrash);
        if (r.withFolder)
            w.controller->folderStore().set({BarFolder{projects, std::nullopt}}, FolderScope::shared());
        RealBarContentSource source;
        EXPECT_EQ(source.accessories(*w.controller, mainUUID), r.want) << r.name;
        EXPECT_EQ(source.watchesTrash(*w.controller), r.wantTrashWatched) << r.name;
    }
}

TEST(RealBarContentSource, BadgesAreReadOnlyWhenAskedFor) {
    World w;
    RealBarContentSource source;
    w.defaults->set(Preferences::Keys::showNotificationBadges, true);
    EXPECT_TRUE(source.readsBadges(*w.controller));
    w.defaults->set(Preferences::Keys::showNotificationBadges, false);
    EXPECT_FALSE(source.readsBadges(*w.controller));
}

TEST(RealBarContentSource, RunningAppsOfADisplayLeaveOutThePinnedOnes) {
    World w;
    const BarKey key{mainUUID, "first"};
    w.start();
    BarCyclePlan::DisplayPlan plan;
    plan.displayID = mainDisplay;
    plan.key = key;
    plan.windowPIDs = {notesPID};
    RealBarContentSource source;
    const auto snapshot = w.controller->makeSnapshot();
    auto apps = source.runningApps(*w.controller, plan, source.items(*w.controller, plan), snapshot);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].pid, notesPID);
    EXPECT_EQ(apps[0].name, "Notes");
    EXPECT_TRUE(apps[0].icon);

    w.pinned.pin(std::string("com.example.notes"), "/Applications/Notes.app", key);
    const BarItems items = source.items(*w.controller, plan);
    ASSERT_EQ(items.pinned.size(), 1u);
    EXPECT_EQ(items.pinned[0].pid, std::optional<int32_t>(notesPID));
    EXPECT_TRUE(items.pinned[0].showsDot) << "its window is on this display";
    EXPECT_TRUE(source.runningApps(*w.controller, plan, items, snapshot).empty());
}

} // namespace RealBarContentSourceTestFile
