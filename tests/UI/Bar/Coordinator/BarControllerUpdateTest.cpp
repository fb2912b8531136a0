#include <gtest/gtest.h>

#include "Engine/Bar/BarSnapMath.h"
#include "Engine/Rules/BarLayout.h"
#include "Settings/FolderListStore.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarControllerUpdateTestFile {

using namespace BarControllerWorld;

namespace {

/// A model's announcements, to tell "wrote the same value" from "wrote nothing".
struct ModelWrites {
    int count = 0;
    std::vector<Platform::ObserverToken> tokens;
    explicit ModelWrites(BarModel& m) {
        tokens = m.observeAll([this] { ++count; });
    }
};

} // namespace

TEST(BarController, OneBarPerDisplayBesideTheDockAndBottomMiddleElsewhere) {
    World w;
    w.start();
    ASSERT_EQ(w.bars(mainDisplay).size(), 1u);
    ASSERT_EQ(w.bars(sideDisplay).size(), 1u);
    Bar& main = *w.bars(mainDisplay).front();
    Bar& side = *w.bars(sideDisplay).front();
    EXPECT_EQ(main.position, (SnapPosition{BarEdge::bottom, BarSpot::start}));
    EXPECT_EQ(side.position, (SnapPosition{BarEdge::bottom, BarSpot::middle}));
    const auto sideScreen = w.controller->placement().screen(sideDisplay);
    ASSERT_TRUE(sideScreen);
    const Rect sideFrame = side.panel->frame();
    EXPECT_NEAR(sideFrame.midX(), sideScreen->visibleFrame.midX(), 1.0);
    EXPECT_EQ(sideFrame.minY(), sideScreen->visibleFrame.minY() + BarSnapMath::inset);
    EXPECT_TRUE(main.panel->isVisible());
    EXPECT_TRUE(side.panel->isVisible());
    // Each bar holds the apps with windows on its own display.
    EXPECT_EQ(w.appNames(mainDisplay), std::vector<std::string>{"Notes"});
    EXPECT_EQ(w.appNames(sideDisplay), std::vector<std::string>{"Mail"});
}

TEST(BarController, NewAppAppearsAfterTheNextPoll) {
    World w;
    w.start();
    w.desk->launchApp(app(300, "com.example.maps", "Maps"),
                      {window(3001, 300, Rect{200, 200, 500, 300}, mainDesk1)});
    w.settle();
    w.advance(1.1);
    EXPECT_EQ(w.appNames(mainDisplay), (std::vector<std::string>{"Notes", "Maps"}));
    EXPECT_EQ(w.appNames(sideDisplay), std::vector<std::string>{"Mail"});
}

TEST(BarController, NewDesktopGetsItsOwnBarAndTheOldOneKeepsItsState) {
    World w;
    w.start();
    Bar* first = w.activeBar(mainDisplay);
    ASSERT_NE(first, nullptr);
    const int firstSeq = first->seq;
    w.desk->switchSpace(mainDisplay, mainDesk2);
    w.settle();
    w.advance(0.6);
    ASSERT_EQ(w.bars(mainDisplay).size(), 2u);
    Bar* second = w.activeBar(mainDisplay);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->seq, firstSeq);
    EXPECT_TRUE(second->panel->model().apps().empty()); // Notes has no window on the second desktop
    ASSERT_TRUE(second->panel->barKey);
    EXPECT_EQ(second->panel->barKey->desktopID, "desk-two");
    // The first bar stays on its desktop with what it showed.
    EXPECT_EQ(first->panel->model().apps().size(), 1u);
    w.desk->switchSpace(mainDisplay, mainDesk1);
    w.settle();
    w.advance(0.6);
    EXPECT_EQ(w.bars(mainDisplay).size(), 2u);
    EXPECT_EQ(w.activeBar(mainDisplay)->seq, firstSeq);
}

TEST(BarController, ADesktopThatGoesAwayClosesItsBars) {
    // Three desktops on the main display, each visited. The last one goes while it is shown (the
    // display then shows the one before it, where its windows go), or while the first one is shown
    // (its windows go to the second, which nobody looks at).
    for (const bool whileShown : {true, false}) {
        SCOPED_TRACE(whileShown ? "while shown" : "while another is shown");
        World w;
        const int64_t mainDesk3 = w.desk->addSpace(mainDisplay, 0, "desk-three");
        w.start();
        for (const int64_t desk : {mainDesk2, mainDesk3}) {
            ASSERT_TRUE(w.desk->switchSpace(mainDisplay, desk));
            w.settle();
            w.advance(0.6);
        }
        ASSERT_EQ(w.bars(mainDisplay).size(), 3u);
        const std::shared_ptr<Bar> gone = w.bars(mainDisplay).back();
        ASSERT_TRUE(gone->panel->barKey);
        ASSERT_EQ(gone->panel->barKey->desktopID, "desk-three");
        const int secondSeq = w.bars(mainDisplay)[1]->seq;
        if (!whileShown) {
            ASSERT_TRUE(w.desk->switchSpace(mainDisplay, mainDesk1));
            w.settle();
            w.advance(0.6);
        }
        ASSERT_TRUE(w.desk->removeSpace(mainDesk3));
        w.settle();
        w.advance(0.6);
        EXPECT_EQ(w.bars(mainDisplay).size(), 2u);
        EXPECT_FALSE(w.controller->bars().contains(gone.get()));
        EXPECT_FALSE(gone->panel->isVisible());
        // The second desktop shows one bar of ours: its own.
        ASSERT_TRUE(w.desk->switchSpace(mainDisplay, mainDesk2));
        w.settle();
        w.advance(0.6);
        ASSERT_NE(w.activeBar(mainDisplay), nullptr);
        EXPECT_EQ(w.activeBar(mainDisplay)->seq, secondSeq);
        int ours = 0;
        for (const auto& win : w.desk->world().windows)
            if (win.pid == ownPID && win.space == mainDesk2) ++ours;
        EXPECT_EQ(ours, 1);
        // The side display's bar is untouched.
        EXPECT_EQ(w.bars(sideDisplay).size(), 1u);
    }
}

TEST(BarController, FullScreenDesktopGetsNoBar) {
    World w;
    w.start();
    w.desk->switchSpace(sideDisplay, sideFullScreen);
    w.settle();
    w.advance(0.6);
    EXPECT_EQ(w.bars(sideDisplay).size(), 1u);
    EXPECT_EQ(w.activeBar(sideDisplay), nullptr);
}

TEST(BarController, UnpluggedDisplayLosesItsBarsAndComesBackAtItsSavedPosition) {
    World w;
    w.start();
    w.controller->placement().setPosition({BarEdge::right, BarSpot::end}, sideDisplay);
    auto saved = w.desk->world().displays[1];
    w.desk->unplugDisplay(sideDisplay);
    w.settle();
    w.advance(0.1);
    EXPECT_FALSE(w.controller->bars().byDisplay().contains(sideDisplay));
    w.desk->plugDisplay(saved);
    w.settle();
    w.advance(0.1);
    ASSERT_EQ(w.bars(sideDisplay).size(), 1u);
    EXPECT_EQ(w.bars(sideDisplay).front()->position, (SnapPosition{BarEdge::right, BarSpot::end}));
}

TEST(BarController, NewerDuplicateOnOneDesktopIsClosed) {
    World w;
    w.start();
    Bar& kept = *w.bars(sideDisplay).front();
    auto screen = w.controller->placement().screen(sideDisplay);
    ASSERT_TRUE(screen);
    auto extra = BarControllerProbe::liveCycle(*w.controller)
                     .createBar(sideDisplay, *screen, {}, {}, std::nullopt, {}, nullptr);
    w.controller->bars().add(sideDisplay, extra);
    w.controller->forcePoll();
    w.settle();
    ASSERT_EQ(w.bars(sideDisplay).size(), 1u);
    EXPECT_EQ(w.bars(sideDisplay).front().get(), &kept);
    EXPECT_FALSE(extra->panel->isVisible());
}

TEST(BarController, ShowBarOnDockDisplayOffClosesTheDockDisplaysBars) {
    World w;
    w.start();
    w.defaults->set(Preferences::Keys::showBarOnDockDisplay, false);
    w.controller->forcePoll();
    w.settle();
    EXPECT_FALSE(w.controller->bars().byDisplay().contains(mainDisplay));
    EXPECT_EQ(w.bars(sideDisplay).size(), 1u);
}

TEST(BarController, PinnedRunningRecentAndTailItemsInOrderWithSeparators) {
    World w;
    w.defaults->set(Preferences::Keys::showTrash, true);
    w.files.addFolder("/home/u/Projects");
    w.files.addFolder("/Applications/Calc.app");
    const BarKey key{mainUUID, "first"};
    w.pinned.pin(std::string("com.example.mail"), "/Applications/Mail.app", key);
    w.pinned.pin(std::string("com.example.calc"), "/Applications/Calc.app", key);
    FolderListStore folders(
        w.defaults, w.center, [] { return false; }, w.files);
    w.start();
    w.controller->folderStore().set({BarFolder{"/home/u/Projects", std::nullopt}}, FolderScope::shared());
    w.settle();
    Bar* bar = w.activeBar(mainDisplay);
    ASSERT_NE(bar, nullptr);
    const BarModel& m = bar->panel->model();
    ASSERT_EQ(m.pinned().size(), 2u);
    EXPECT_EQ(m.pinned()[0].bundleID, "com.example.mail");
    EXPECT_EQ(m.pinned()[1].bundleID, "com.example.calc");
    EXPECT_FALSE(m.pinned()[0].showsDot); // Mail runs, but its window is on the other display
    ASSERT_EQ(m.apps().size(), 1u);
    EXPECT_EQ(m.apps()[0].name, "Notes");
    const auto tail = m.tailItems();
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0], TailItem::of(BarAccessory::folder("/home/u/Projects")));
    EXPECT_EQ(tail[1], TailItem::of(BarAccessory::trash()));
    EXPECT_EQ(BarLayout::separatorCount(m.openCount(), m.pinnedSlotCount(), m.tailCount()), 2);
    // Mail is pinned on this bar, so the side bar (without a pinned list) still shows it as running.
    EXPECT_EQ(w.appNames(sideDisplay), std::vector<std::string>{"Mail"});
}

TEST(BarController, UnchangedSnapshotWritesNoModelField) {
    World w;
    w.start();
    Bar* bar = w.activeBar(mainDisplay);
    ASSERT_NE(bar, nullptr);
    ModelWrites writes(bar->panel->model());
    const Rect before = bar->panel->frame();
    w.controller->apply(w.controller->makeSnapshot(), false);
    w.settle();
    EXPECT_EQ(writes.count, 0);
    EXPECT_EQ(bar->panel->frame(), before);
}

TEST(BarController, NestedApplyBecomesAForcedPollOnTheNextTurn) {
    World w;
    w.start();
    // A window moves to the side display; no notification tells of it, only a look would.
    w.desk->moveWindow(1001, Rect{1700, 300, 600, 400});
    BarControllerProbe::setApplying(*w.controller,
                                    true); // as when a cycle further up the stack asks for another one
    w.controller->apply(w.controller->makeSnapshot(), false);
    BarControllerProbe::setApplying(*w.controller, false);
    EXPECT_EQ(w.appNames(sideDisplay), std::vector<std::string>{"Mail"}); // nothing applied inside
    w.settle();                                                           // the next turn, no time passed
    EXPECT_EQ(w.appNames(sideDisplay), (std::vector<std::string>{"Notes", "Mail"}));
    EXPECT_EQ(w.bars(mainDisplay).size(), 1u);
    EXPECT_EQ(w.bars(sideDisplay).size(), 1u);
}

TEST(BarController, StopRemovesEveryBarAndStartRecreatesThemWhereTheyWere) {
    World w;
    w.start();
    w.controller->placement().setPosition({BarEdge::top, BarSpot::end}, sideDisplay);
    w.controller->stop();
    EXPECT_TRUE(w.controller->bars().byDisplay().empty());
    // A pinned-list change while stopped does nothing.
    w.pinned.pin(std::string("com.example.mail"), "/Applications/Mail.app", BarKey{mainUUID, "first"});
    w.settle();
    EXPECT_TRUE(w.controller->bars().byDisplay().empty());
    w.start();
    ASSERT_EQ(w.bars(sideDisplay).size(), 1u);
    EXPECT_EQ(w.bars(sideDisplay).front()->position, (SnapPosition{BarEdge::top, BarSpot::end}));
    ASSERT_NE(w.activeBar(mainDisplay), nullptr);
    EXPECT_EQ(w.activeBar(mainDisplay)->panel->model().pinned().size(), 1u);
}

TEST(BarController, HiddenAppKeepsItsIconAndQuitForgetsIt) {
    World w;
    w.start();
    w.desk->hideApp(notesPID);
    w.settle();
    w.advance(0.1);
    ASSERT_EQ(w.appNames(mainDisplay), std::vector<std::string>{"Notes"});
    EXPECT_TRUE(w.activeBar(mainDisplay)->panel->model().apps()[0].isHidden);
    w.desk->quitApp(notesPID);
    w.settle();
    w.advance(1.1);
    EXPECT_TRUE(w.appNames(mainDisplay).empty());
}

TEST(BarController, MinimizedWindowsOfAQuitAppLeaveTheBarAtOnce) {
    World w;
    w.defaults->set(Preferences::Keys::showMinimizedWindows, true);
    w.start();
    w.desk->minimizeWindow(1001);
    w.settle();
    w.advance(2.5);
    ASSERT_EQ(w.appNames(mainDisplay), std::vector<std::string>{"Notes"});
    // A look taken before the finder's next full scan still lists the minimized window.
    const WindowSnapshot stale = w.controller->makeSnapshot();
    ASSERT_EQ(stale.minimizedWindows.size(), 1u);
    w.desk->quitApp(notesPID);
    w.controller->apply(stale, false);
    EXPECT_TRUE(w.appNames(mainDisplay).empty());
}

TEST(BarController, IconSizeChangeResizesAndReplacesTheBar) {
    World w;
    w.start();
    Bar* bar = w.activeBar(sideDisplay);
    const Rect before = bar->panel->frame();
    w.defaults->set(Preferences::Keys::iconSize, 64);
    w.controller->forcePoll();
    w.settle();
    EXPECT_EQ(bar->panel->model().iconSize(), 64);
    EXPECT_EQ(bar->panel->frame().height, 64 + 16);
    EXPECT_GT(bar->panel->frame().height, before.height);
}

TEST(BarController, BarsThatNeverShowedAPopUpMakeNone) {
    World w;
    w.start();
    // Every bar's pop-ups, and the windows the window system holds: the bars' own and nothing more.
    auto expectNoPopUps = [&w](std::size_t expectedBars, const char* when) {
        std::size_t bars = 0;
        for (const auto& [display, list] : w.controller->bars().byDisplay())
            for (const auto& bar : list) {
                ++bars;
                EXPECT_EQ(bar->panel->popUpCount(), 0) << when << ", display " << display;
            }
        EXPECT_EQ(bars, expectedBars) << when;
        EXPECT_EQ(w.desk->panelHost().panelCount(), bars) << when;
    };
    expectNoPopUps(2, "after the start");
    // Cycles of every kind, well within the time a hidden pop-up would be kept: a launch, windows
    // opening, moving, closing, minimized and restored, a desktop visited.
    const int32_t maps = w.desk->launchApp(app(300, "com.example.maps", "Maps"),
                                           {window(3001, 300, Rect{200, 200, 500, 300}, mainDesk1)});
    w.settle();
    w.advance(1.1);
    const uint32_t second = w.desk->openWindow(window(0, maps, Rect{1700, 200, 400, 300}, sideDesk));
    w.desk->moveWindow(1001, Rect{150, 120, 600, 400});
    w.advance(1.1);
    w.desk->minimizeWindow(3001);
    w.desk->closeWindow(second);
    w.advance(1.1);
    w.desk->restoreWindow(3001);
    w.advance(1.1);
    w.desk->switchSpace(mainDisplay, mainDesk2);
    w.advance(1.1);
    w.desk->switchSpace(mainDisplay, mainDesk1);
    w.advance(1.1);
    ASSERT_EQ(w.appNames(mainDisplay), (std::vector<std::string>{"Notes", "Maps"}));
    // Two desktops of the main display, one of the side display.
    expectNoPopUps(3, "after the cycles");
    w.advance(60);
    expectNoPopUps(3, "a minute later");
}

TEST(BarControllerUpdate, AnEmptyBarMakesRoomForTheTextWidthItsServicesMeasure) {
    auto sim = world();
    sim.windows.pop_back(); // nothing left on the side display
    sim.zOrder = {1001};
    World w(sim);
    w.emptyTextWidth = 150;
    w.start();
    Bar* side = w.activeBar(sideDisplay);
    ASSERT_TRUE(side);
    const Size size = side->panel->fullSize();
    EXPECT_EQ(std::max(size.width, size.height), 150 + 32) << "the text and 16 pt each side of it";
    EXPECT_EQ(side->panel->model().emptyTextWidth(), 150);
}
} // namespace BarControllerUpdateTestFile
