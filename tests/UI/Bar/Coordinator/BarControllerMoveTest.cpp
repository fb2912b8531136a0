#include <gtest/gtest.h>

#include "Engine/Bar/BarSnapMath.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"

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
    EXPECT_FALSE(w.controller->placement().isMovedByPerson(*bar));
    // Back out of the pinned area and let go: the bar settles at its snap position again.
    w.desk->movePointer(mail);
    w.desk->releaseButton();
    w.advance(1.0);
    EXPECT_EQ(bar->panel->frame(), before);
}

} // namespace BarControllerMoveTestFile
