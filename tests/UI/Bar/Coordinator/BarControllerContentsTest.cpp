#include <gtest/gtest.h>

#include <algorithm>

#include "UI/Bar/Coordinator/BarControllerWorld.h"

// What the bars show, followed through the whole coordinator: the store, the cycle, the panel and its
// hooks. The content builder's own tests stand on tests/UI/Bar/Content/BarContentWorld.h.
// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarControllerContentsTestFile {

using namespace BarControllerWorld;

TEST(BarControllerContents, ThePreviewsScreenRecordingHelpReachesTheOwnersHook) {
    World w;
    int helpOpened = 0;
    w.controller->setOnOpenScreenRecordingHelp([&] { ++helpOpened; });
    w.start();
    DockPanel& panel = w.panel(mainDisplay);
    ASSERT_TRUE(panel.onScreenRecordingHelp);
    panel.onScreenRecordingHelp();
    EXPECT_EQ(helpOpened, 1);
}

TEST(BarContentBuilder, ARecentAppTakesItsNameIconAndLaunchFromTheAppItsURLNames) {
    auto world = BarControllerWorld::world();
    Platform::Sim::SimInstalledApp atlas;
    atlas.app = app(0, "com.example.atlas", "Atlas");
    atlas.windows = {window(0, 0, Rect{200, 200, 500, 400}, mainDesk1)};
    world.installed.push_back(atlas);
    World w(world);
    const std::string path = "/Applications/Atlas.app";
    w.files.addFolder(path);
    const auto picture = Platform::Image::filled(64, 64, {64, 64}, 0xff20a040);
    w.desk->appBundles().addBundle(
        path, {Platform::PlistValue::Dictionary{{"CFBundleIdentifier", std::string("com.example.atlas")},
                                                {"CFBundleName", std::string("Atlas Maps")}},
               {{"AppIcon.icns", picture}}});
    w.start();
    // Launched and quit, it is a recent app; the store keeps its place as URL text.
    w.desk->workspace().launchApplication(path, nullptr);
    w.advance(1.5);
    const auto running = w.desk->workspace().runningApplications();
    const auto launched = std::find_if(running.begin(), running.end(),
                                       [](const auto& a) { return a.bundleID == "com.example.atlas"; });
    ASSERT_NE(launched, running.end());
    ASSERT_TRUE(w.desk->workspace().terminate(launched->pid));
    w.advance(1.5);
    const auto recents = w.activeBar(mainDisplay)->panel->model().recents();
    ASSERT_EQ(recents.size(), 1u);
    EXPECT_EQ(recents[0].url, "file:///Applications/Atlas.app");
    EXPECT_EQ(recents[0].name, "Atlas Maps");
    ASSERT_TRUE(recents[0].icon);
    const auto& icon = *recents[0].icon;
    EXPECT_EQ(icon.argb[(icon.pixelHeight / 2) * icon.pixelWidth + icon.pixelWidth / 2], 0xff20a040u);
    // A click in the grid starts the app again.
    w.panel(mainDisplay).onRecentAppPicked(recents[0]);
    w.advance(0.5);
    const auto again = w.desk->workspace().runningApplications();
    EXPECT_TRUE(std::any_of(again.begin(), again.end(),
                            [](const auto& a) { return a.bundleID == "com.example.atlas"; }));
}

TEST(BarContentBuilder, AnUnreadableTrashIsUnknownNotEmpty) {
    TrashWorld w;
    w.files.addFile(trash + "/old.txt");
    w.settle();
    w.files.setAccessDenied(trash, true);
    w.files.addFile(trash + "/other.txt");
    w.settle();
    EXPECT_EQ(w.controller->content().trash().count(), std::nullopt);
    ASSERT_TRUE(w.panel(mainDisplay).trashItemCount);
    EXPECT_EQ(w.panel(mainDisplay).trashItemCount(), std::nullopt) << "the tip says it cannot be read";
    w.files.setAccessDenied(trash, false);
    w.files.addFile(trash + "/third.txt");
    w.settle();
    EXPECT_EQ(w.controller->content().trash().count(), 3) << "readable again, counted again";
}

} // namespace BarControllerContentsTestFile
