#include <gtest/gtest.h>

#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarContentBuilderTestFile {

using namespace BarControllerWorld;

namespace {

Platform::Sim::SimWorld worldWithBadges() {
    auto w = world();
    Platform::Sim::SimDockItem notes;
    notes.uid = 1;
    notes.title = "Notes";
    notes.url = "file:///Applications/Notes.app/";
    notes.statusLabel = "3";
    Platform::Sim::SimDockItem mail;
    mail.uid = 2;
    mail.title = "Mail";
    mail.url = "file:///Applications/Mail.app/";
    w.dock.items = {notes, mail};
    return w;
}

} // namespace

TEST(BarContentBuilder, BadgesReachTheIconsOfTheirApps) {
    World w(worldWithBadges());
    w.start();
    w.advance(2.5);
    const std::map<int32_t, std::string> want{{notesPID, "3"}};
    EXPECT_EQ(w.activeBar(mainDisplay)->panel->model().badges(), want);
    EXPECT_EQ(w.activeBar(sideDisplay)->panel->model().badges(), want);
    w.desk->setDockStatusLabel("Mail", "1");
    w.advance(2.5);
    const std::map<int32_t, std::string> both{{notesPID, "3"}, {mailPID, "1"}};
    EXPECT_EQ(w.activeBar(sideDisplay)->panel->model().badges(), both);
    // Turning badges off clears them at the next update.
    w.defaults->set(Preferences::Keys::showNotificationBadges, false);
    w.controller->forcePoll();
    w.advance(0.5);
    EXPECT_TRUE(w.activeBar(sideDisplay)->panel->model().badges().empty());
}

TEST(BarContentBuilder, GroupOfPinnedAppsBecomesOneTileWithItsMembers) {
    World w;
    w.files.addFolder("/Applications/Calc.app");
    const BarKey key{sideUUID, "first"};
    w.pinned.pin(std::string("com.example.mail"), "/Applications/Mail.app", key);
    w.pinned.pin(std::string("com.example.calc"), "/Applications/Calc.app", key);
    ASSERT_TRUE(w.pinned.group("com.example.calc", "com.example.mail", key));
    w.start();
    const auto& pinned = w.activeBar(sideDisplay)->panel->model().pinned();
    ASSERT_EQ(pinned.size(), 1u);
    ASSERT_TRUE(pinned[0].groupID);
    EXPECT_EQ(pinned[0].bundleID, "group:" + *pinned[0].groupID);
    ASSERT_EQ(pinned[0].members.size(), 2u);
    EXPECT_TRUE(pinned[0].showsDot); // Mail runs with a window on this display
    EXPECT_TRUE(w.appNames(sideDisplay).empty());
}

TEST(BarContentBuilder, UnreadableTrashIsUnknownNotEmpty) {
    World w;
    w.defaults->set(Preferences::Keys::showTrash, true);
    w.files.addFile(trash + "/old.txt");
    w.start();
    w.settle();
    EXPECT_EQ(w.controller->content().trash().count(), 1);
    w.files.setAccessDenied(trash, true);
    w.controller->content().lookAtTrash();
    w.settle();
    EXPECT_EQ(w.controller->content().trash().count(), std::nullopt);
    w.files.setAccessDenied(trash, false);
    w.controller->content().lookAtTrash();
    w.settle();
    EXPECT_EQ(w.controller->content().trash().count(), 1);
}

TEST(BarContentBuilder, TrashEventsDuringACountCountAgain) {
    World w;
    w.defaults->set(Preferences::Keys::showTrash, true);
    w.start();
    w.settle();
    ASSERT_EQ(w.controller->content().trash().count(), 0);
    w.loop.holdBackground(true);
    w.controller->content().lookAtTrash(); // a count starts and waits on its queue
    w.files.addFile(trash + "/new.txt");   // it may or may not see this file…
    w.controller->content().lookAtTrash(); // …so the event asks for a second count
    w.loop.holdBackground(false);
    w.settle();
    w.settle();
    EXPECT_EQ(w.controller->content().trash().count(), 1);
    EXPECT_FALSE(w.controller->content().trash().isCounting());
}

TEST(BarContentBuilder, FullTrashTurnsEveryTrashIconFull) {
    World w;
    w.defaults->set(Preferences::Keys::showTrash, true);
    w.start();
    Bar* bar = w.activeBar(mainDisplay);
    const auto emptyIcon = bar->panel->model().accessoryIcons().at(BarAccessory::trash());
    w.files.addFile(trash + "/a.txt");
    w.controller->content().lookAtTrash();
    w.settle();
    const auto fullIcon = bar->panel->model().accessoryIcons().at(BarAccessory::trash());
    EXPECT_NE(fullIcon, emptyIcon);
    EXPECT_EQ(w.activeBar(sideDisplay)->panel->model().accessoryIcons().at(BarAccessory::trash()), fullIcon);
}

TEST(BarContentBuilder, ThumbnailTargetsSkipEmptyCardsBeforeScaling) {
    struct Row {
        const char* name;
        PreviewCard card;
        std::optional<Size> want;
    };
    const Row rows[] = {
        {"large window fitted", {1, 9, "a", {1600, 1000}, false}, Size{200, 125}},
        {"small window kept", {2, 9, "b", {100, 50}, false}, Size{100, 50}},
        {"minimized skipped", {3, 9, "c", {800, 600}, true}, std::nullopt},
        {"zero height skipped", {4, 9, "d", {800, 0}, false}, std::nullopt},
        {"negative width skipped", {5, 9, "e", {-10, 300}, false}, std::nullopt},
    };
    for (const auto& r : rows) {
        PreviewContent content;
        content.cards = {r.card};
        const auto targets = BarContentBuilder::thumbnailTargets(content);
        if (!r.want) {
            EXPECT_TRUE(targets.empty()) << r.name;
            continue;
        }
        ASSERT_EQ(targets.size(), 1u) << r.name;
        EXPECT_EQ(targets[0].windowID, r.card.windowID) << r.name;
        EXPECT_NEAR(targets[0].pointSize.width, r.want->width, 1e-9) << r.name;
        EXPECT_NEAR(targets[0].pointSize.height, r.want->height, 1e-9) << r.name;
    }
    PreviewContent many;
    for (uint32_t i = 1; i <= 8; ++i)
        many.cards.push_back({i, 9, "w", {400, 300}, false});
    EXPECT_EQ(BarContentBuilder::thumbnailTargets(many).size(), 6u);
}

TEST(BarContentBuilder, PreviewOfAHangingAppDoesNotFreezeForItsTitles) {
    World w;
    w.start();
    for (uint32_t id = 1002; id < 1012; ++id)
        w.desk->openWindow(window(id, notesPID, Rect{200.0 + id, 200, 400, 300}, mainDesk1, std::nullopt));
    // The app answers for its windows, but hangs on every title read.
    w.titlesHang = true;
    const double before = w.clock.uptime();
    const auto content = w.controller->content().previewContent(w.controller->makeSnapshot(), notesPID,
                                                                "Notes", nullptr, mainDisplay);
    const double spent = w.clock.uptime() - before;
    EXPECT_EQ(content.cards.size(), 11u);
    EXPECT_GE(w.desktop.hungTitleReads(), 1);
    // Each read waits its 0.25 s time-out (6 s without one), and the preview stops asking after 1 s
    // in all: ten windows do not cost 2.5 s.
    EXPECT_LE(spent, 1.3);
    for (const auto& card : content.cards) {
        if (card.windowID != 1001) {
            EXPECT_EQ(card.label.rfind("Untitled", 0), 0u);
        }
    }
}

TEST(BarContentBuilder, PreviewListsTheAppsWindowsOnTheBarsDisplayOnly) {
    World w;
    w.start();
    w.desk->openWindow(window(1005, notesPID, Rect{1700, 200, 500, 300}, sideDesk, std::string("Elsewhere")));
    w.desk->openWindow(window(1006, notesPID, Rect{300, 300, 500, 300}, mainDesk1, std::string("Doc")));
    const auto content = w.controller->content().previewContent(w.controller->makeSnapshot(), notesPID,
                                                                "Notes", nullptr, mainDisplay);
    ASSERT_EQ(content.cards.size(), 2u);
    // Equal titles are told apart by their sizes.
    EXPECT_NE(content.cards[0].label, content.cards[1].label);
    EXPECT_TRUE(content.screenRecordingGranted);
}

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

TEST(BarContentBuilder, APinnedAppOfSeveralProcessesStandsForTheOneWithWindowsHere) {
    // Some desktops run an app as one process per window: the first one here lives on the side
    // display, the second on the main one.
    auto world = BarControllerWorld::world();
    world.apps.push_back(app(300, "com.example.term", "Term"));
    world.apps.push_back(app(301, "com.example.term", "Term"));
    world.windows.push_back(window(3001, 300, Rect{1700, 300, 400, 300}, sideDesk));
    world.windows.push_back(window(3011, 301, Rect{300, 300, 400, 300}, mainDesk1));
    World w(world);
    w.pinned.pin(std::string("com.example.term"), "/Applications/Term.app", BarKey{mainUUID, "first"});
    w.start();
    const auto& pinned = w.activeBar(mainDisplay)->panel->model().pinned();
    ASSERT_EQ(pinned.size(), 1u);
    EXPECT_EQ(pinned[0].pid, 301);
    EXPECT_TRUE(pinned[0].showsDot);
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

} // namespace BarContentBuilderTestFile
