#include <gtest/gtest.h>

#include "Engine/Bar/BarSnapMath.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"
#include "UI/Bar/Placement/SnapOverlayPanel.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarControllerMoveTestFile {

using namespace BarControllerWorld;

/// Takes the bar by its empty start and moves the pointer in four steps until the panel's origin
/// would stand at `origin`, the button held.
void takeBarTo(World& w, Bar& bar, Point origin) {
    const Rect f = bar.panel->frame();
    const Point grip{f.x + 3, f.midY()};
    const Point drop{grip.x + origin.x - f.x, grip.y + origin.y - f.y};
    w.desk->movePointer(grip);
    w.desk->pressButton();
    for (int i = 1; i <= 4; ++i)
        w.desk->movePointer({grip.x + (drop.x - grip.x) * i / 4, grip.y + (drop.y - grip.y) * i / 4});
}

TEST(BarControllerMove, DraggedBarSettlesAtTheNearestSnapPositionAndIsSaved) {
    World w;
    w.start();
    w.advance(1.0); // the program's own moves of the start are over
    Bar* bar = w.activeBar(sideDisplay);
    ASSERT_NE(bar, nullptr);
    const auto s = w.controller->placement().screen(sideDisplay);
    // The user drags the bar near the top right corner of the side display.
    const Rect f = bar->panel->frame();
    takeBarTo(w, *bar, {s->frame.maxX() - f.width - 40, s->visibleFrame.maxY() - f.height - 30});
    EXPECT_TRUE(bar->userMoved);
    ASSERT_TRUE(bar->snapOverlay);
    EXPECT_EQ(bar->snapOverlay->places().size(), 12u);
    EXPECT_EQ(bar->snapOverlay->highlighted(), 5); // top-end: edge-major, spot-minor
    // While the button is held nothing settles.
    w.advance(0.6);
    EXPECT_TRUE(bar->userMoved);
    w.desk->releaseButton();
    w.advance(0.6);
    EXPECT_FALSE(bar->userMoved);
    EXPECT_FALSE(bar->snapOverlay);
    const SnapPosition topEnd{BarEdge::top, BarSpot::end};
    EXPECT_EQ(bar->position, topEnd);
    EXPECT_EQ(w.positions.snap(sideUUID), topEnd);
    EXPECT_EQ(bar->panel->frame(), w.controller->placement().shownFrame(*bar, *s));
    EXPECT_EQ(bar->lastApplied, bar->panel->frame());
}

TEST(BarControllerMove, ADraggedBarMovesItsDisplaysBarsOnEveryDesktop) {
    World w;
    int announced = 0;
    auto token = w.center.observe(BarPositionStore::didChange, &w.positions,
                                  [&](const Platform::Notification&) { ++announced; });
    w.start();
    // The second desktop of the main display has been visited: it has a bar of its own.
    ASSERT_TRUE(w.desk->switchSpace(mainDisplay, mainDesk2));
    w.advance(1.0);
    ASSERT_TRUE(w.desk->switchSpace(mainDisplay, mainDesk1));
    w.advance(1.0);
    ASSERT_EQ(w.bars(mainDisplay).size(), 2u);
    Bar* dragged = w.activeBar(mainDisplay);
    Bar* other =
        w.bars(mainDisplay)[0].get() == dragged ? w.bars(mainDisplay)[1].get() : w.bars(mainDisplay)[0].get();
    const auto s = w.controller->placement().screen(mainDisplay);
    const Rect f = dragged->panel->frame();
    takeBarTo(w, *dragged, {s->frame.maxX() - f.width - 40, s->visibleFrame.maxY() - f.height - 30});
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
    EXPECT_EQ(other->panel->frame(), w.controller->placement().shownFrame(*other, *s));
    EXPECT_GT(other->panel->frame().midX(), s->frame.midX());
    EXPECT_GT(other->panel->frame().midY(), s->frame.midY());
    // The side display's bar stays where it was.
    EXPECT_EQ(w.activeBar(sideDisplay)->position, (SnapPosition{BarEdge::bottom, BarSpot::middle}));
}

TEST(BarControllerMove, ProgramMovesAreNotTakenForTheUsers) {
    World w;
    w.start();
    w.advance(1.0);
    Bar* bar = w.activeBar(sideDisplay);
    w.controller->placement().setPosition({BarEdge::left, BarSpot::middle}, sideDisplay);
    w.advance(1.0);
    EXPECT_FALSE(bar->userMoved);
    EXPECT_FALSE(bar->snapOverlay);
    EXPECT_EQ(bar->position, (SnapPosition{BarEdge::left, BarSpot::middle}));
}

TEST(BarControllerMove, AFrameTheWindowManagerGivesABarIsPutBackWithoutOverlayOrSaving) {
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
        const auto s = w.controller->placement().screen(sideDisplay);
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
        EXPECT_FALSE(bar->userMoved);
        EXPECT_FALSE(bar->snapOverlay);
        if (c.buttonDown) w.desk->releaseButton();
        w.advance(2.0);
        EXPECT_EQ(bar->panel->frame(), placed);
        EXPECT_EQ(bar->position, (SnapPosition{BarEdge::bottom, BarSpot::middle}));
        EXPECT_FALSE(w.positions.snap(sideUUID));
        EXPECT_TRUE(w.defaults->object("barSnaps").isAbsent()) << "nothing saved";
    }
}

TEST(BarControllerMove, AWindowManagerThatInsistsIsNotFoughtForever) {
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
    EXPECT_FALSE(bar->userMoved);
    EXPECT_FALSE(w.positions.snap(sideUUID));
    // The next frame the program sets is defended again.
    w.controller->placement().setPosition({BarEdge::top, BarSpot::middle}, sideDisplay);
    w.advance(1.0);
    const Rect top = bar->panel->frame();
    ASSERT_NE(top, held);
    ASSERT_TRUE(host.windowManagerSetsFrame(number, held));
    EXPECT_EQ(bar->panel->frame(), top);
}

TEST(BarControllerMove, APersonsDragRightAfterAProgramMoveIsStillTheirs) {
    // The pointer takes the bar by its empty end while the program's own move is still sliding or
    // just over; both ways the drag settles where the bar was dropped.
    for (const double after : {0.05, 0.3}) {
        SCOPED_TRACE(after);
        World w;
        w.start();
        w.advance(1.0);
        Bar* bar = w.activeBar(sideDisplay);
        ASSERT_NE(bar, nullptr);
        const auto s = w.controller->placement().screen(sideDisplay);
        w.controller->placement().setPosition({BarEdge::bottom, BarSpot::start}, sideDisplay);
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
        EXPECT_EQ(bar->panel->frame(), w.controller->placement().shownFrame(*bar, *s));
    }
}

TEST(BarControllerMove, ResetAllPositionsGoesBackToTheDefaults) {
    World w;
    w.start();
    w.controller->placement().setPosition({BarEdge::top, BarSpot::start}, sideDisplay);
    w.controller->placement().setPosition({BarEdge::top, BarSpot::start}, mainDisplay);
    w.controller->placement().resetAllPositions();
    w.advance(1.0);
    EXPECT_FALSE(w.positions.snap(sideUUID));
    EXPECT_EQ(w.activeBar(mainDisplay)->position, (SnapPosition{BarEdge::bottom, BarSpot::start}));
    EXPECT_EQ(w.activeBar(sideDisplay)->position, (SnapPosition{BarEdge::bottom, BarSpot::middle}));
}

TEST(BarControllerMove, BarGrowsFromItsLeftEndDuringAnOpenAppDrag) {
    World w;
    w.start();
    w.advance(1.0);
    Bar* bar = w.activeBar(sideDisplay); // bottom-middle, Mail alone in the open area
    ASSERT_NE(bar, nullptr);
    const Rect before = bar->panel->frame();
    const Point mail = bar->panel->slotCenterOnScreen(0);
    w.desk->movePointer(mail);
    w.desk->pressButton();
    w.desk->movePointer({mail.x - 20, mail.y}); // into the pinned area: an empty pinned spot opens
    w.settle();
    ASSERT_TRUE(bar->panel->openDragStarted());
    const Rect during = bar->panel->frame();
    EXPECT_GT(during.width, before.width);
    EXPECT_EQ(during.minX(), before.minX()); // the left end and the icons stay put
    EXPECT_EQ(during.minY(), before.minY());
    EXPECT_FALSE(bar->userMoved);
    // Back out of the pinned area and let go: the bar settles at its snap position again.
    w.desk->movePointer(mail);
    w.desk->releaseButton();
    w.advance(1.0);
    EXPECT_EQ(bar->panel->frame(), before);
}

} // namespace BarControllerMoveTestFile
