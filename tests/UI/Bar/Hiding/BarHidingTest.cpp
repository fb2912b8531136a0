#include <gtest/gtest.h>

#include "Engine/Bar/BarHideLayout.h"
#include "Engine/Icons/LiveIconTicker.h"
#include "Engine/Sensing/BadgeMonitor.h"
#include "Engine/Sensing/DockRectMonitor.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Hiding/PointerWatcher.h"
#include "UI/Bar/Placement/BarPlacementProbe.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarHidingTestFile {

using namespace BarControllerWorld;

namespace {

void hidingModeIs(World& w, const char* mode) {
    w.defaults->set(Preferences::Keys::hidingMode, std::string(mode));
    w.controller->hiding().applyBehavior();
    w.settle();
}

/// The side display's bar at the bottom: its shown frame and the usable area of its screen.
struct SideBar {
    Bar* bar;
    Rect shown;
    Rect usable;
};

SideBar sideBar(World& w) {
    Bar* bar = w.activeBar(sideDisplay);
    const auto s = w.controller->placement().screen(sideDisplay);
    return {bar, w.controller->placement().shownFrame(*bar, *s),
            BarHideLayout::usableArea(s->frame, s->visibleFrame)};
}

} // namespace

TEST(BarHiding, AutoHideSlidesToA24PointStripAndBack) {
    World w;
    w.start();
    w.desk->movePointer({2400, 700}); // over the side display, far from its bar
    hidingModeIs(w, "autoHide");
    auto side = sideBar(w);
    ASSERT_NE(side.bar, nullptr);
    EXPECT_EQ(side.bar->panel->frame(), side.shown); // not yet: the pointer has been away for no time
    w.advance(1.0);                                  // 0.6 s away, then a 0.2 s slide
    EXPECT_FALSE(side.bar->hide.shown);
    const Rect hidden = side.bar->panel->frame();
    EXPECT_EQ(hidden.height, 24);
    EXPECT_EQ(hidden.minY(), side.usable.minY());
    EXPECT_EQ(hidden.width, side.shown.width);

    // Resting on the screen edge under the bar for 0.12 s brings it back.
    w.desk->movePointer({side.shown.midX(), side.usable.minY() + 1});
    w.advance(0.05);
    EXPECT_FALSE(side.bar->hide.shown);
    w.advance(0.5);
    EXPECT_TRUE(side.bar->hide.shown);
    EXPECT_EQ(side.bar->panel->frame(), side.shown);
}

TEST(BarHiding, LeaveStripOffKeepsOnePoint) {
    World w;
    w.defaults->set(Preferences::Keys::leaveStripVisible, false);
    w.start();
    w.desk->movePointer({2400, 700});
    hidingModeIs(w, "autoHide");
    w.advance(1.0);
    EXPECT_EQ(sideBar(w).bar->panel->frame().height, 1);
}

TEST(BarHiding, HideWhenCoveredHidesUnderAWindowOfTheFrontApp) {
    World w;
    w.start();
    w.desk->activateApp(mailPID);
    w.desk->movePointer({2400, 300});
    hidingModeIs(w, "hideWhenCovered");
    w.advance(1.0);
    auto side = sideBar(w);
    EXPECT_TRUE(side.bar->hide.shown); // nothing covers it yet
    // Mail's window slides down over the bar (window frames are y down).
    w.desk->moveWindow(2001, Rect{1500, 600, 1500, 480});
    w.advance(1.2); // the next look sees the window; the pointer has been away long enough
    EXPECT_FALSE(side.bar->hide.shown);
    w.desk->moveWindow(2001, Rect{1500, 100, 600, 300});
    w.advance(1.2);
    EXPECT_TRUE(side.bar->hide.shown);
    EXPECT_EQ(side.bar->panel->frame(), side.shown);
}

TEST(BarHiding, FadeUntilHoveredDimsAndLetsClicksThroughUntilThePointerComes) {
    World w;
    w.defaults->set(Preferences::Keys::fadeUntilHovered, true);
    w.start();
    w.desk->movePointer({2400, 700});
    w.controller->hiding().applyBehavior();
    w.advance(0.3);
    auto side = sideBar(w);
    EXPECT_TRUE(side.bar->faded);
    EXPECT_NEAR(side.bar->panel->alpha(), 0.25, 1e-9);
    EXPECT_TRUE(side.bar->panel->window().ignoresMouse());
    w.desk->movePointer({side.shown.midX(), side.shown.midY()});
    w.advance(0.3);
    EXPECT_FALSE(side.bar->faded);
    EXPECT_NEAR(side.bar->panel->alpha(), 1.0, 1e-9);
    // Turning fading off restores the bar at once, wherever the pointer is.
    w.desk->movePointer({2400, 700});
    w.advance(0.3);
    w.defaults->set(Preferences::Keys::fadeUntilHovered, false);
    w.controller->hiding().applyBehavior();
    w.advance(0.3);
    EXPECT_FALSE(side.bar->faded);
    EXPECT_NEAR(side.bar->panel->alpha(), 1.0, 1e-9);
}

TEST(BarHiding, WhatHoldsABarShownAlsoKeepsItFromFading) {
    World w;
    w.defaults->set(Preferences::Keys::fadeUntilHovered, true);
    w.start();
    auto side = sideBar(w);
    w.desk->movePointer({side.shown.midX(), side.shown.midY()});
    w.controller->hiding().applyBehavior();
    w.advance(0.3);
    ASSERT_FALSE(side.bar->faded);
    // The person is moving the bar: the pointer runs ahead of it, yet the bar keeps its full look.
    BarPlacementProbe::setMovedByPerson(w.controller->placement(), *side.bar, true);
    w.desk->movePointer({2400, 700});
    w.advance(0.3);
    EXPECT_FALSE(side.bar->faded);
    EXPECT_NEAR(side.bar->panel->alpha(), 1.0, 1e-9);
    // Once nothing holds it, the same pointer fades it.
    BarPlacementProbe::setMovedByPerson(w.controller->placement(), *side.bar, false);
    w.desk->movePointer({2410, 700});
    w.advance(0.3);
    EXPECT_TRUE(side.bar->faded);
}

TEST(BarHiding, ModeOffStopsTheWatcherAndLeavesNoTimer) {
    World w;
    w.start();
    hidingModeIs(w, "autoHide");
    PointerWatcher* watcher = BarControllerProbe::watcher(*w.controller);
    ASSERT_TRUE(watcher && watcher->isRunning());
    hidingModeIs(w, "off");
    EXPECT_FALSE(BarControllerProbe::watcher(*w.controller)->isRunning());
    EXPECT_FALSE(BarControllerProbe::deadlineArmed(*w.controller));
}

TEST(BarHiding, BarsThatNeitherHideNorFadeNeverWatchThePointer) {
    World w;
    w.start();
    w.advance(2.0);
    EXPECT_EQ(BarControllerProbe::watcher(*w.controller), nullptr);
    w.controller->stop();
    EXPECT_EQ(BarControllerProbe::watcher(*w.controller), nullptr);
}

TEST(BarHiding, StoppingGivesTheShortcutBackAndLeavesNothingRunning) {
    World w;
    const KeyCombo ctrlOptT{17, KeyCombo::control | KeyCombo::option};
    w.defaults->set(Preferences::Keys::toggleBarsShortcut, ctrlOptT.encoded());
    w.start();
    w.desk->movePointer({2400, 700}); // away from the side bar: its hiding deadline is armed
    hidingModeIs(w, "autoHide");
    ASSERT_TRUE(w.desk->hotKeys().isRegistered(ctrlOptT.keyCode, ctrlOptT.modifiers));
    ASSERT_TRUE(BarControllerProbe::watcher(*w.controller)->isRunning());
    ASSERT_TRUE(BarControllerProbe::deadlineArmed(*w.controller));

    w.controller->stop();
    EXPECT_FALSE(w.desk->hotKeys().isRegistered(ctrlOptT.keyCode, ctrlOptT.modifiers));
    EXPECT_FALSE(w.desk->hotKeys().press(ctrlOptT.keyCode, ctrlOptT.modifiers));
    EXPECT_FALSE(BarControllerProbe::watcher(*w.controller)->isRunning());
    EXPECT_FALSE(BarControllerProbe::deadlineArmed(*w.controller));
    EXPECT_FALSE(BarControllerProbe::allBarsHidden(*w.controller));
}

TEST(BarHiding, HidingAllBarsStopsLiveTickerBadgesAndDockReadsAtOnce) {
    World w;
    w.desk->launchApp(app(400, "com.apple.clock", "Clock"),
                      {window(4001, 400, Rect{300, 300, 300, 300}, mainDesk1)});
    w.start();
    w.advance(1.1);
    ASSERT_TRUE(w.controller->content().liveTicker().clockShown());
    ASSERT_TRUE(w.controller->content().liveTicker().isTimerArmed());
    ASSERT_TRUE(w.controller->content().badgeMonitor().isRunning());
    ASSERT_TRUE(w.controller->placement().dockRectWanted());
    ASSERT_TRUE(w.controller->placement().isDockLocatorRunning());
    w.controller->hiding().setAllBarsHidden(true);
    EXPECT_TRUE(w.controller->bars().byDisplay().empty());
    EXPECT_FALSE(w.controller->content().liveTicker().isTimerArmed());
    EXPECT_FALSE(w.controller->content().badgeMonitor().isRunning());
    EXPECT_FALSE(w.controller->placement().dockRectWanted());
    EXPECT_FALSE(w.controller->placement().isDockLocatorRunning()) << "stopped now, not at the next poll";
    // No update creates a bar while hidden; showing them again recreates them.
    w.advance(3.5);
    EXPECT_TRUE(w.controller->bars().byDisplay().empty());
    w.controller->hiding().setAllBarsHidden(false);
    w.settle();
    EXPECT_EQ(w.bars(mainDisplay).size(), 1u);
    EXPECT_TRUE(w.controller->content().liveTicker().isTimerArmed());
}

TEST(BarHiding, ClearingTheShortcutBringsHiddenBarsBack) {
    World w;
    w.start();
    w.controller->hiding().setAllBarsHidden(true);
    ASSERT_TRUE(w.controller->bars().byDisplay().empty());
    w.controller->hiding().applyShortcut(); // no shortcut is set: nothing could show them again
    w.settle();
    EXPECT_FALSE(BarControllerProbe::allBarsHidden(*w.controller));
    EXPECT_EQ(w.bars(sideDisplay).size(), 1u);
}

TEST(BarHiding, ApplyShortcutAnswersFalseForAnEntryThatIsUnusableOrRefused) {
    World w;
    w.start();
    struct Row {
        const char* name;
        std::optional<std::string> stored;
        bool taken;
        bool want;
    };
    const KeyCombo ctrlOptT{17, KeyCombo::control | KeyCombo::option};
    const Row rows[] = {
        {"no shortcut set", std::nullopt, false, true},
        {"a usable combination", ctrlOptT.encoded(), false, true},
        {"text that is no combination", std::string("banana"), false, false},
        {"a combination without modifiers", KeyCombo{17, 0}.encoded(), false, false},
        {"taken by another app", ctrlOptT.encoded(), true, false},
    };
    for (const auto& r : rows) {
        BarControllerProbe::hotKey(*w.controller).set(std::nullopt);
        w.desk->hotKeys().setTakenByOtherApp(ctrlOptT.keyCode, ctrlOptT.modifiers, r.taken);
        if (r.stored)
            w.defaults->set(Preferences::Keys::toggleBarsShortcut, *r.stored);
        else
            w.defaults->remove(Preferences::Keys::toggleBarsShortcut);
        EXPECT_EQ(w.controller->hiding().applyShortcut(), r.want) << r.name;
    }
}

} // namespace BarHidingTestFile
