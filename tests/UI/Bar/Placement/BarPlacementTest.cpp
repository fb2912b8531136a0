#include <gtest/gtest.h>

#include "UI/Bar/Placement/BarPlacementWorld.h"
#include "UI/Bar/Placement/SnapOverlayPanel.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarPlacementTestFile {

using namespace BarPlacementWorld;

TEST(BarPlacement, ADraggedBarKeepsItsPlaceWhenTheDockMovesWhileAnUnmovedBarStepsAsideAtOnce) {
    // The Dock settles with room to spare at its left: a bottom bar clear of it stands level with it,
    // 12 pt above the screen's bottom, instead of above the space the Dock reserves.
    const DockPlacement dock{{420, 4, 600, 62}, BarEdge::bottom};
    struct Case {
        const char* what;
        bool personHolds;
    };
    const Case cases[] = {{"unmoved", false}, {"held by the person", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        Bar& bar = w.makeBar(mainDisplay);
        ASSERT_EQ(bar.position, (SnapPosition{BarEdge::bottom, BarSpot::start}));
        const auto s = w.placement->screen(mainDisplay);
        ASSERT_TRUE(s);
        const Rect before = bar.panel->frame();
        const Rect plain = w.placement->barFrame(bar.position, before.size(), *s);
        ASSERT_EQ(before, plain);
        if (c.personHolds) w.takeBarTo(bar, {before.x + 200, before.y + 300});
        const Rect held = bar.panel->frame();
        ASSERT_EQ(w.placement->isMovedByPerson(bar), c.personHolds);

        w.placement->dockPlacementChanged(dock);
        const Rect beside = w.shownFrame(bar);
        ASSERT_NE(beside, plain) << "the new Dock gives the bar another frame";
        ASSERT_EQ(beside.minY(), s->frame.minY() + 12);
        w.advance(0.3); // one slide
        if (!c.personHolds) {
            EXPECT_EQ(bar.panel->frame(), beside) << "stepped aside";
            continue;
        }
        EXPECT_EQ(bar.panel->frame(), held) << "still where the person holds it";
        EXPECT_TRUE(w.placement->isMovedByPerson(bar));
        EXPECT_FALSE(w.positions.snap(mainUUID)) << "nothing saved while it is held";
        // Let go back over its old place: it settles there, beside the Dock as it stands now.
        w.desk->movePointer({before.x + 3, before.midY()});
        w.desk->releaseButton();
        w.advance(1.0);
        EXPECT_FALSE(w.placement->isMovedByPerson(bar));
        EXPECT_EQ(bar.position, (SnapPosition{BarEdge::bottom, BarSpot::start}));
        EXPECT_EQ(bar.panel->frame(), beside);
    }
}

TEST(BarPlacement, DraggedBarSettlesAtTheNearestSnapPositionAndIsSaved) {
    World w;
    w.start();
    w.advance(1.0); // the program's own moves of the start are over
    Bar* bar = w.activeBar(sideDisplay);
    ASSERT_NE(bar, nullptr);
    const auto s = w.placement->screen(sideDisplay);
    // The user drags the bar near the top right corner of the side display.
    const Rect f = bar->panel->frame();
    w.takeBarTo(*bar, {s->frame.maxX() - f.width - 40, s->visibleFrame.maxY() - f.height - 30});
    EXPECT_TRUE(w.placement->isMovedByPerson(*bar));
    ASSERT_TRUE(BarPlacementProbe::snapOverlay(*w.placement, *bar));
    EXPECT_EQ(BarPlacementProbe::snapOverlay(*w.placement, *bar)->places().size(), 12u);
    EXPECT_EQ(BarPlacementProbe::snapOverlay(*w.placement, *bar)->highlighted(),
              5); // top-end: edge-major, spot-minor
    // While the button is held nothing settles.
    w.advance(0.6);
    EXPECT_TRUE(w.placement->isMovedByPerson(*bar));
    w.desk->releaseButton();
    w.advance(0.6);
    EXPECT_FALSE(w.placement->isMovedByPerson(*bar));
    EXPECT_FALSE(BarPlacementProbe::snapOverlay(*w.placement, *bar));
    const SnapPosition topEnd{BarEdge::top, BarSpot::end};
    EXPECT_EQ(bar->position, topEnd);
    EXPECT_EQ(w.positions.snap(sideUUID), topEnd);
    EXPECT_EQ(bar->panel->frame(), w.placement->shownFrame(*bar, *s));
    EXPECT_EQ(BarPlacementProbe::lastApplied(*w.placement, *bar), bar->panel->frame());
}

TEST(BarPlacement, ADraggedBarMovesItsDisplaysBarsOnEveryDesktop) {
    World w;
    int announced = 0;
    auto token = w.center.observe(BarPositionStore::didChange, &w.positions,
                                  [&](const Platform::Notification&) { ++announced; });
    w.start();
    // The second desktop of the main display has been visited: it has a bar of its own.
    ASSERT_TRUE(w.desk->switchSpace(mainDisplay, mainDesk2));
    w.advance(1.0);
    w.makeBar(mainDisplay);
    ASSERT_TRUE(w.desk->switchSpace(mainDisplay, mainDesk1));
    w.advance(1.0);
    ASSERT_EQ(w.bars.on(mainDisplay).size(), 2u);
    Bar* dragged = w.activeBar(mainDisplay);
    Bar* other = w.bars.on(mainDisplay)[0].get() == dragged ? w.bars.on(mainDisplay)[1].get()
                                                            : w.bars.on(mainDisplay)[0].get();
    const auto s = w.placement->screen(mainDisplay);
    const Rect f = dragged->panel->frame();
    w.takeBarTo(*dragged, {s->frame.maxX() - f.width - 40, s->visibleFrame.maxY() - f.height - 30});
    w.desk->releaseButton();
    w.advance(0.6);
    const SnapPosition topEnd{BarEdge::top, BarSpot::end};
    EXPECT_EQ(dragged->position, topEnd);
    EXPECT_EQ(w.positions.snap(mainUUID), topEnd);
    EXPECT_EQ(announced, 1);
    // The other desktop's bar stands there too when its desktop shows.
    EXPECT_EQ(other->position, topEnd);
    ASSERT_TRUE(w.desk->switchSpace(mainDisplay, mainDesk2));
    w.advance(1.0);
    ASSERT_EQ(w.activeBar(mainDisplay), other);
    EXPECT_EQ(other->panel->frame(), w.placement->shownFrame(*other, *s));
    EXPECT_GT(other->panel->frame().midX(), s->frame.midX());
    EXPECT_GT(other->panel->frame().midY(), s->frame.midY());
    // The side display's bar stays where it was.
    EXPECT_EQ(w.activeBar(sideDisplay)->position, (SnapPosition{BarEdge::bottom, BarSpot::middle}));
}

TEST(BarPlacement, ProgramMovesAreNotTakenForTheUsers) {
    World w;
    w.start();
    w.advance(1.0);
    Bar* bar = w.activeBar(sideDisplay);
    w.placement->setPosition({BarEdge::left, BarSpot::middle}, sideDisplay);
    w.advance(1.0);
    EXPECT_FALSE(w.placement->isMovedByPerson(*bar));
    EXPECT_FALSE(BarPlacementProbe::snapOverlay(*w.placement, *bar));
    EXPECT_EQ(bar->position, (SnapPosition{BarEdge::left, BarSpot::middle}));
}

TEST(BarPlacement, AFrameTheWindowManagerGivesABarIsPutBackWithoutOverlayOrSaving) {
    // Right after the bar was placed, or long after; with no button down, or while the person holds
    // it pressed somewhere else; moved away, or only given another size.
    struct Case {
        const char* what;
        double after;
        bool buttonDown;
        bool resized;
    };
    const Case cases[] = {{"as it is mapped", 0.05, false, false},
                          {"seconds later", 3.0, false, false},
                          {"while a button is down elsewhere", 3.0, true, false},
                          {"another size", 3.0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.start();
        w.advance(c.after);
        Bar* bar = w.activeBar(sideDisplay);
        ASSERT_NE(bar, nullptr);
        const Rect placed = bar->panel->frame();
        const auto s = w.placement->screen(sideDisplay);
        if (c.buttonDown) {
            w.desk->movePointer({s->frame.midX(), s->frame.midY()});
            w.desk->pressButton();
        }
        const Rect elsewhere =
            c.resized ? Rect{placed.x, placed.y, placed.width + 200, placed.height}
                      : Rect{s->frame.x, s->visibleFrame.maxY() - placed.height, placed.width, placed.height};
        ASSERT_TRUE(
            w.desk->panelHost().windowManagerSetsFrame(bar->panel->window().windowNumber(), elsewhere));
        EXPECT_EQ(bar->panel->frame(), placed) << "put back at once";
        EXPECT_FALSE(w.placement->isMovedByPerson(*bar));
        EXPECT_FALSE(BarPlacementProbe::snapOverlay(*w.placement, *bar));
        if (c.buttonDown) w.desk->releaseButton();
        w.advance(2.0);
        EXPECT_EQ(bar->panel->frame(), placed);
        EXPECT_EQ(bar->position, (SnapPosition{BarEdge::bottom, BarSpot::middle}));
        EXPECT_FALSE(w.positions.snap(sideUUID));
        EXPECT_TRUE(w.defaults->object("barSnaps").isAbsent()) << "nothing saved";
    }
}

TEST(BarPlacement, AWindowManagerThatInsistsIsNotFoughtForever) {
    World w;
    w.start();
    w.advance(1.0);
    Bar* bar = w.activeBar(sideDisplay);
    ASSERT_NE(bar, nullptr);
    const Rect placed = bar->panel->frame();
    const Rect held{placed.x - 100, placed.y, placed.width, placed.height};
    auto& host = w.desk->panelHost();
    const uint32_t number = bar->panel->window().windowNumber();
    int putBack = 0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(host.windowManagerSetsFrame(number, held));
        if (bar->panel->frame() == placed) ++putBack;
    }
    EXPECT_GT(putBack, 0);
    EXPECT_LT(putBack, 10);
    EXPECT_EQ(bar->panel->frame(), held) << "left where the window manager holds it";
    w.advance(2.0);
    EXPECT_FALSE(w.placement->isMovedByPerson(*bar));
    EXPECT_FALSE(w.positions.snap(sideUUID));
    // The next frame the program sets is defended again.
    w.placement->setPosition({BarEdge::top, BarSpot::middle}, sideDisplay);
    w.advance(1.0);
    const Rect top = bar->panel->frame();
    ASSERT_NE(top, held);
    ASSERT_TRUE(host.windowManagerSetsFrame(number, held));
    EXPECT_EQ(bar->panel->frame(), top);
}

TEST(BarPlacement, APersonsDragRightAfterAProgramMoveIsStillTheirs) {
    // The pointer takes the bar by its empty end while the program's own move is still sliding or
    // just over; both ways the drag settles where the bar was dropped.
    for (const double after : {0.05, 0.3}) {
        SCOPED_TRACE(after);
        World w;
        w.start();
        w.advance(1.0);
        Bar* bar = w.activeBar(sideDisplay);
        ASSERT_NE(bar, nullptr);
        const auto s = w.placement->screen(sideDisplay);
        w.placement->setPosition({BarEdge::bottom, BarSpot::start}, sideDisplay);
        w.advance(after);
        const Rect f = bar->panel->frame();
        const Point end{f.x + 3, f.midY()};
        const Point drop{s->frame.maxX() - f.width / 2 - 40, s->visibleFrame.maxY() - f.height / 2 - 30};
        w.desk->movePointer(end);
        w.desk->pressButton();
        for (int i = 1; i <= 4; ++i)
            w.desk->movePointer({end.x + (drop.x - end.x) * i / 4, end.y + (drop.y - end.y) * i / 4});
        w.desk->releaseButton();
        w.advance(1.0);
        const SnapPosition topEnd{BarEdge::top, BarSpot::end};
        EXPECT_EQ(bar->position, topEnd);
        EXPECT_EQ(w.positions.snap(sideUUID), topEnd);
        EXPECT_EQ(bar->panel->frame(), w.placement->shownFrame(*bar, *s));
    }
}

TEST(BarPlacement, ResetAllPositionsGoesBackToTheDefaults) {
    World w;
    w.start();
    w.placement->setPosition({BarEdge::top, BarSpot::start}, sideDisplay);
    w.placement->setPosition({BarEdge::top, BarSpot::start}, mainDisplay);
    w.placement->resetAllPositions();
    w.advance(1.0);
    EXPECT_FALSE(w.positions.snap(sideUUID));
    EXPECT_EQ(w.activeBar(mainDisplay)->position, (SnapPosition{BarEdge::bottom, BarSpot::start}));
    EXPECT_EQ(w.activeBar(sideDisplay)->position, (SnapPosition{BarEdge::bottom, BarSpot::middle}));
}

TEST(BarPlacement, BarGrowsFromItsLeftEndDuringAnOpenAppDrag) {
    World w;
    w.start();
    w.advance(1.0);
    Bar* bar = w.activeBar(sideDisplay); // bottom-middle, one app alone in the open area
    ASSERT_NE(bar, nullptr);
    const Rect before = bar->panel->frame();
    const Point app = bar->panel->slotCenterOnScreen(0);
    w.desk->movePointer(app);
    w.desk->pressButton();
    w.desk->movePointer({app.x - 20, app.y}); // into the pinned area: an empty pinned spot opens
    w.settle();
    ASSERT_TRUE(bar->panel->openDragStarted());
    const Rect during = bar->panel->frame();
    EXPECT_GT(during.width, before.width);
    EXPECT_EQ(during.minX(), before.minX()); // the left end and the icons stay put
    EXPECT_EQ(during.minY(), before.minY());
    EXPECT_FALSE(w.placement->isMovedByPerson(*bar));
    // Back out of the pinned area and let go: the bar settles at its snap position again.
    w.desk->movePointer(app);
    w.desk->releaseButton();
    w.advance(1.0);
    EXPECT_EQ(bar->panel->frame(), before);
}

TEST(BarPlacement, AClosedBarLeavesNoFrameStateBehindEvenMidDrag) {
    World w;
    w.start();
    w.advance(1.0);
    Bar* bar = w.activeBar(sideDisplay);
    ASSERT_NE(bar, nullptr);
    const Rect f = bar->panel->frame();
    w.takeBarTo(*bar, {f.x + 300, f.y + 400});
    ASSERT_TRUE(w.snapOverlay(*bar));
    const std::size_t windows = w.desk->panelHost().visiblePanels().size();
    w.bars.closeDisplaysNotIn({mainDisplay});
    EXPECT_FALSE(BarPlacementProbe::keeps(*w.placement, *bar)) << "the overlay and settle went with it";
    EXPECT_LT(w.desk->panelHost().visiblePanels().size(), windows - 1)
        << "the bar's panel and its overlay closed";
    w.desk->releaseButton();
    w.advance(1.0);
    EXPECT_FALSE(w.positions.snap(sideUUID)) << "nothing settles for a closed bar";
    EXPECT_TRUE(BarPlacementProbe::keeps(*w.placement, *w.activeBar(mainDisplay)));
}

} // namespace BarPlacementTestFile
