#include <gtest/gtest.h>

#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Content/BarContentWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarContentBuilderTestFile {

using namespace BarContentWorld;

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
    EXPECT_EQ(w.model(mainDisplay).badges(), want);
    EXPECT_EQ(w.model(sideDisplay).badges(), want);
    w.desk->setDockStatusLabel("Mail", "1");
    w.advance(2.5);
    const std::map<int32_t, std::string> both{{notesPID, "3"}, {mailPID, "1"}};
    EXPECT_EQ(w.model(sideDisplay).badges(), both);
    // Turning badges off clears them at the next update.
    w.defaults->set(Preferences::Keys::showNotificationBadges, false);
    w.look();
    w.advance(0.5);
    EXPECT_TRUE(w.model(sideDisplay).badges().empty());
}

TEST(BarContentBuilder, GroupOfPinnedAppsBecomesOneTileWithItsMembers) {
    World w;
    w.files.addFolder("/Applications/Calc.app");
    const BarKey key{sideUUID, "first"};
    w.pinned.pin(std::string("com.example.mail"), "/Applications/Mail.app", key);
    w.pinned.pin(std::string("com.example.calc"), "/Applications/Calc.app", key);
    ASSERT_TRUE(w.pinned.group("com.example.calc", "com.example.mail", key));
    w.start();
    const auto& pinned = w.model(sideDisplay).pinned();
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
    EXPECT_EQ(w.builder->trash().count(), 1);
    w.files.setAccessDenied(trash, true);
    w.builder->lookAtTrash();
    w.settle();
    EXPECT_EQ(w.builder->trash().count(), std::nullopt);
    w.files.setAccessDenied(trash, false);
    w.builder->lookAtTrash();
    w.settle();
    EXPECT_EQ(w.builder->trash().count(), 1);
}

TEST(BarContentBuilder, TrashEventsDuringACountCountAgain) {
    World w;
    w.defaults->set(Preferences::Keys::showTrash, true);
    w.start();
    w.settle();
    ASSERT_EQ(w.builder->trash().count(), 0);
    w.loop.holdBackground(true);
    w.builder->lookAtTrash();            // a count starts and waits on its queue
    w.files.addFile(trash + "/new.txt"); // it may or may not see this file…
    w.builder->lookAtTrash();            // …so the event asks for a second count
    w.loop.holdBackground(false);
    w.settle();
    w.settle();
    EXPECT_EQ(w.builder->trash().count(), 1);
    EXPECT_FALSE(w.builder->trash().isCounting());
}

TEST(BarContentBuilder, FullTrashTurnsEveryTrashIconFull) {
    World w;
    w.defaults->set(Preferences::Keys::showTrash, true);
    w.start();
    Bar* bar = w.bar(mainDisplay);
    const auto emptyIcon = bar->panel->model().accessoryIcons().at(BarAccessory::trash());
    w.files.addFile(trash + "/a.txt");
    w.builder->lookAtTrash();
    w.settle();
    const auto fullIcon = bar->panel->model().accessoryIcons().at(BarAccessory::trash());
    EXPECT_NE(fullIcon, emptyIcon);
    EXPECT_EQ(w.model(sideDisplay).accessoryIcons().at(BarAccessory::trash()), fullIcon);
}

TEST(BarContentBuilder, PreviewOfAHangingAppDoesNotFreezeForItsTitles) {
    World w;
    w.start();
    for (uint32_t id = 1002; id < 1012; ++id)
        w.desk->openWindow(window(id, notesPID, Rect{200.0 + id, 200, 400, 300}, mainDesk1, std::nullopt));
    // The app answers for its windows, but hangs on every title read.
    w.titlesHang = true;
    const double before = w.clock.uptime();
    const auto content = w.builder->previewContent(w.snapshot(), notesPID, "Notes", nullptr, mainDisplay);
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
    const auto content = w.builder->previewContent(w.snapshot(), notesPID, "Notes", nullptr, mainDisplay);
    ASSERT_EQ(content.cards.size(), 2u);
    // Equal titles are told apart by their sizes.
    EXPECT_NE(content.cards[0].label, content.cards[1].label);
    EXPECT_TRUE(content.screenRecordingGranted);
}

TEST(BarContentBuilder, APinnedAppOfSeveralProcessesStandsForTheOneWithWindowsHere) {
    // Some desktops run an app as one process per window: the first one here lives on the side
    // display, the second on the main one.
    auto world = BarDesktop::world();
    world.apps.push_back(app(300, "com.example.term", "Term"));
    world.apps.push_back(app(301, "com.example.term", "Term"));
    world.windows.push_back(window(3001, 300, Rect{1700, 300, 400, 300}, sideDesk));
    world.windows.push_back(window(3011, 301, Rect{300, 300, 400, 300}, mainDesk1));
    World w(world);
    w.pinned.pin(std::string("com.example.term"), "/Applications/Term.app", BarKey{mainUUID, "first"});
    w.start();
    const auto& pinned = w.model(mainDisplay).pinned();
    ASSERT_EQ(pinned.size(), 1u);
    EXPECT_EQ(pinned[0].pid, 301);
    EXPECT_TRUE(pinned[0].showsDot);
}

} // namespace BarContentBuilderTestFile
