#include <gtest/gtest.h>

#include <functional>

#include "Engine/Bar/BarHideLayout.h"
#include "UI/Bar/Hiding/BarHidingWorld.h"
#include "UI/Bar/PopUps/PreviewPanel.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarHidingTestFile {

using namespace BarHidingWorld;

namespace {

void hidingModeIs(World& w, const char* mode) {
    w.defaults->set(Preferences::Keys::hidingMode, std::string(mode));
    w.hiding->applyBehavior();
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
    const auto s = w.frames.screen(sideDisplay);
    return {bar, w.frames.shownFrame(*bar, *s), BarHideLayout::usableArea(s->frame, s->visibleFrame)};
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
    EXPECT_TRUE(w.hiding->isHidden(*side.bar));
    const Rect hidden = side.bar->panel->frame();
    EXPECT_EQ(hidden.height, 24);
    EXPECT_EQ(hidden.minY(), side.usable.minY());
    EXPECT_EQ(hidden.width, side.shown.width);

    // Resting on the screen edge under the bar for 0.12 s brings it back.
    w.desk->movePointer({side.shown.midX(), side.usable.minY() + 1});
    w.advance(0.05);
    EXPECT_TRUE(w.hiding->isHidden(*side.bar));
    w.advance(0.5);
    EXPECT_FALSE(w.hiding->isHidden(*side.bar));
    EXPECT_EQ(side.bar->panel->frame(), side.shown);
}

TEST(BarHiding, TurningHidingOffAndOnAgainStartsEveryBarShown) {
    World w;
    w.start();
    w.desk->movePointer({2400, 700});
    hidingModeIs(w, "autoHide");
    w.advance(1.0);
    auto side = sideBar(w);
    ASSERT_TRUE(w.hiding->isHidden(*side.bar));
    hidingModeIs(w, "off");
    EXPECT_EQ(side.bar->panel->frame(), side.shown);
    // Back on with the pointer still away: the bar waits out its delay again before it goes.
    hidingModeIs(w, "autoHide");
    EXPECT_FALSE(w.hiding->isHidden(*side.bar));
    EXPECT_EQ(side.bar->panel->frame(), side.shown);
    w.advance(1.0);
    EXPECT_TRUE(w.hiding->isHidden(*side.bar));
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
    EXPECT_FALSE(w.hiding->isHidden(*side.bar)); // nothing covers it yet
    // Mail's window slides down over the bar (window frames are y down); the coordinator's next look
    // at the windows tells the hiding.
    w.desk->moveWindow(2001, Rect{1500, 600, 1500, 480});
    w.hiding->windowsChanged();
    w.advance(1.2); // the pointer has been away long enough
    EXPECT_TRUE(w.hiding->isHidden(*side.bar));
    w.desk->moveWindow(2001, Rect{1500, 100, 600, 300});
    w.hiding->windowsChanged();
    w.advance(1.2);
    EXPECT_FALSE(w.hiding->isHidden(*side.bar));
    EXPECT_EQ(side.bar->panel->frame(), side.shown);
}

TEST(BarHiding, FadeUntilHoveredDimsAndLetsClicksThroughUntilThePointerComes) {
    World w;
    w.defaults->set(Preferences::Keys::fadeUntilHovered, true);
    w.start();
    w.desk->movePointer({2400, 700});
    w.hiding->applyBehavior();
    w.advance(0.3);
    auto side = sideBar(w);
    EXPECT_TRUE(w.faded(*side.bar));
    EXPECT_NEAR(side.bar->panel->alpha(), 0.25, 1e-9);
    EXPECT_TRUE(side.bar->panel->window().ignoresMouse());
    w.desk->movePointer({side.shown.midX(), side.shown.midY()});
    w.advance(0.3);
    EXPECT_FALSE(w.faded(*side.bar));
    EXPECT_NEAR(side.bar->panel->alpha(), 1.0, 1e-9);
    // Turning fading off restores the bar at once, wherever the pointer is.
    w.desk->movePointer({2400, 700});
    w.advance(0.3);
    w.defaults->set(Preferences::Keys::fadeUntilHovered, false);
    w.hiding->applyBehavior();
    w.advance(0.3);
    EXPECT_FALSE(w.faded(*side.bar));
    EXPECT_NEAR(side.bar->panel->alpha(), 1.0, 1e-9);
}

TEST(BarHiding, WhatHoldsABarShownAlsoKeepsItFromFading) {
    World w;
    w.defaults->set(Preferences::Keys::fadeUntilHovered, true);
    w.start();
    auto side = sideBar(w);
    w.desk->movePointer({side.shown.midX(), side.shown.midY()});
    w.hiding->applyBehavior();
    w.advance(0.3);
    ASSERT_FALSE(w.faded(*side.bar));
    // The person is moving the bar: the pointer runs ahead of it, yet the bar keeps its full look.
    w.frames.movedByPerson.insert(side.bar);
    w.desk->movePointer({2400, 700});
    w.advance(0.3);
    EXPECT_FALSE(w.faded(*side.bar));
    EXPECT_NEAR(side.bar->panel->alpha(), 1.0, 1e-9);
    // Once nothing holds it, the same pointer fades it.
    w.frames.movedByPerson.erase(side.bar);
    w.desk->movePointer({2410, 700});
    w.advance(0.3);
    EXPECT_TRUE(w.faded(*side.bar));
}

TEST(BarHiding, AnAutoHidingBarStaysWhileItsMenuPreviewListOrIconDragIsOpen) {
    // Each row opens something of the side bar's own, runs `whileOpen` and closes it again.
    using Opener = std::function<void(World&, DockPanel&, const std::function<void()>& whileOpen)>;
    /// Presses on a slot and drags the icon out to where the pointer rests, the button still held.
    auto dragIcon = [](int slot) {
        return [slot](World& w, DockPanel& p, const std::function<void()>& whileOpen) {
            const Point from = p.slotCenterOnScreen(slot);
            w.desk->movePointer(from);
            w.desk->pressButton(Platform::PointerButton::left);
            for (int i = 1; i <= 6; ++i)
                w.desk->movePointer({from.x + (2400 - from.x) * i / 6, from.y + (700 - from.y) * i / 6});
            w.settle();
            whileOpen();
            w.desk->releaseButton(Platform::PointerButton::left);
        };
    };
    struct Row {
        const char* name;
        Opener open;
    };
    const Row rows[] = {
        {"its icon menu",
         [](World& w, DockPanel& p, const std::function<void()>& whileOpen) {
             w.menus.onShow = [&](const Platform::MenuSpec&) { whileOpen(); };
             w.menus.dismissNext();
             Platform::MenuSpec menu;
             menu.items.push_back(Platform::MenuItemSpec{});
             menu.items.back().title = "Quit";
             p.popUp(menu, 0);
             w.menus.onShow = nullptr;
         }},
        {"its window preview",
         [](World&, DockPanel& p, const std::function<void()>& whileOpen) {
             p.previewContentProvider = [](DockPanel&, int) {
                 PreviewContent c;
                 c.pid = notesPID;
                 c.appName = "Notes";
                 c.screenRecordingGranted = true;
                 PreviewCard card;
                 card.windowID = 1001;
                 card.ownerPID = notesPID;
                 card.label = "Doc";
                 card.size = {600, 400};
                 c.cards = {card};
                 return c;
             };
             p.showPreview(0);
             ASSERT_TRUE(p.previewIconIndex());
             whileOpen();
             p.closePreview();
         }},
        {"its item list",
         [](World&, DockPanel& p, const std::function<void()>& whileOpen) {
             p.listProvider = [](DockPanel&, const BarListKind&) { return ListContent{"Data", {}}; };
             p.showList(BarListKind::folder("/data"));
             ASSERT_TRUE(p.shownList());
             whileOpen();
             p.closeList();
         }},
        {"its recent apps",
         [](World&, DockPanel& p, const std::function<void()>& whileOpen) {
             p.openRecentPanel();
             ASSERT_TRUE(p.isRecentPanelOpen());
             whileOpen();
             p.hideRecentPanel();
         }},
        {"a pinned icon dragged off it", dragIcon(0)},
        {"an open app's icon dragged off it", dragIcon(1)},
    };
    for (const auto& r : rows) {
        World w;
        w.start();
        w.desk->movePointer({2400, 700}); // over the side display, far from its bar
        hidingModeIs(w, "autoHide");
        auto side = sideBar(w);
        ASSERT_NE(side.bar, nullptr);
        bool opened = false;
        r.open(w, *side.bar->panel, [&] {
            opened = true;
            w.desk->movePointer({2400, 700});
            w.advance(1.5); // well past the 0.6 s the pointer may be away
            EXPECT_FALSE(w.hiding->isHidden(*side.bar)) << r.name;
            EXPECT_EQ(side.bar->panel->frame(), side.shown) << r.name;
        });
        ASSERT_TRUE(opened) << r.name;
        // Closed, nothing holds it: it slides away after its delay.
        w.desk->movePointer({2410, 700});
        w.advance(0.3);
        EXPECT_FALSE(w.hiding->isHidden(*side.bar)) << r.name << ": not before the delay";
        w.advance(1.0);
        EXPECT_TRUE(w.hiding->isHidden(*side.bar)) << r.name;
    }
}

TEST(BarHiding, EveryPointerMoveCountsAsActivityForTheLooks) {
    World w;
    w.start();
    hidingModeIs(w, "autoHide");
    const int before = w.looks.pointerMoves;
    w.desk->movePointer({2400, 700});
    w.settle();
    EXPECT_GT(w.looks.pointerMoves, before);
}

TEST(BarHiding, AClosedBarsStateGoesWithIt) {
    World w;
    w.defaults->set(Preferences::Keys::fadeUntilHovered, true);
    w.start();
    w.desk->movePointer({2400, 700});
    hidingModeIs(w, "autoHide");
    w.advance(1.5);
    ASSERT_TRUE(w.hiding->isHidden(*w.activeBar(sideDisplay)));
    ASSERT_EQ(BarHidingProbe::barsKept(*w.hiding), 2u);
    w.hiding->setAllBarsHidden(true);
    EXPECT_EQ(BarHidingProbe::barsKept(*w.hiding), 0u);
    EXPECT_EQ(w.looks.awayCalls, 1);
}

TEST(BarHiding, ModeOffStopsTheWatcherAndLeavesNoTimer) {
    World w;
    w.start();
    hidingModeIs(w, "autoHide");
    PointerWatcher* watcher = BarHidingProbe::watcher(*w.hiding);
    ASSERT_TRUE(watcher && watcher->isRunning());
    hidingModeIs(w, "off");
    EXPECT_FALSE(BarHidingProbe::watcher(*w.hiding)->isRunning());
    EXPECT_FALSE(BarHidingProbe::deadlineArmed(*w.hiding));
}

TEST(BarHiding, BarsThatNeitherHideNorFadeNeverWatchThePointer) {
    World w;
    w.start();
    w.advance(2.0);
    EXPECT_EQ(BarHidingProbe::watcher(*w.hiding), nullptr);
    w.hiding->stop();
    EXPECT_EQ(BarHidingProbe::watcher(*w.hiding), nullptr);
}

TEST(BarHiding, ClearingTheShortcutBringsHiddenBarsBack) {
    World w;
    w.start();
    w.hiding->setAllBarsHidden(true);
    ASSERT_TRUE(w.bars.byDisplay().empty());
    w.hiding->applyShortcut(); // no shortcut is set: nothing could show them again
    w.settle();
    EXPECT_FALSE(w.hiding->barsHidden());
    EXPECT_EQ(w.bars.on(sideDisplay).size(), 1u);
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
        BarHidingProbe::hotKey(*w.hiding).set(std::nullopt);
        w.desk->hotKeys().setTakenByOtherApp(ctrlOptT.keyCode, ctrlOptT.modifiers, r.taken);
        if (r.stored)
            w.defaults->set(Preferences::Keys::toggleBarsShortcut, *r.stored);
        else
            w.defaults->remove(Preferences::Keys::toggleBarsShortcut);
        EXPECT_EQ(w.hiding->applyShortcut(), r.want) << r.name;
    }
}

} // namespace BarHidingTestFile
