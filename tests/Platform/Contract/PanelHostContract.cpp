/*
 * Checks that a panel is visible only while it is ordered front with a frame of some size, that
 * visible panels keep a fixed order, and that frame changes are reported to the panel's callbacks.
 * The tests make panels through the host, change them, and compare what the panel, its Qt widget
 * and the host's list say. Nothing here waits on the driver, so a backend must have state, order
 * and callbacks settled by the time each call returns.
 */
#include <QWidget>

#include "DesktopContract.h"
#include "Platform/PanelHost.h"
#include "Platform/WindowServer.h"

namespace DesktopContract {

using namespace Platform;

namespace {

PanelStyle styleAt(int level) {
    PanelStyle s;
    s.level = level;
    return s;
}

} // namespace

TEST_P(PanelHostContract, APanelShowsOnlyWhileOrderedFrontWithAFrameAndKeepsItsNumber) {
    auto& host = desk().panelHost();
    auto bar = host.makePanel(styleAt(PanelLevel::bar));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->frame(), Rect());
    const uint32_t number = bar->windowNumber();
    EXPECT_NE(number, 0u);
    // The lookup hands back the very panel the test holds, before it has a frame or has been
    // shown.
    EXPECT_EQ(host.panel(number), bar.get());

    bar->setFrame(Rect{100, 20, 300, 50});
    EXPECT_FALSE(bar->isVisible()) << "not ordered front yet";
    EXPECT_FALSE(bar->widget()->isVisible());
    bar->orderFront();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->widget()->isVisible());
    EXPECT_EQ(bar->frame(), (Rect{100, 20, 300, 50}));
    EXPECT_EQ(bar->display(), std::optional<uint32_t>(desk().windowServer().mainDisplay()));
    EXPECT_EQ(host.visiblePanels(), std::vector<PanelWindow*>{bar.get()});

    // A zero size keeps it off screen and is kept as set.
    bar->setFrame(Rect{100, 20, 300, 0});
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->widget()->isVisible());
    EXPECT_EQ(bar->frame(), (Rect{100, 20, 300, 0}));
    EXPECT_TRUE(host.visiblePanels().empty());
    // Giving the size back is enough to show the panel: the earlier orderFront still counts while
    // the height is 0, so it is not called again.
    bar->setFrame(Rect{100, 20, 300, 50});
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->widget()->isVisible());
    EXPECT_EQ(bar->windowNumber(), number);

    bar->orderOut();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->widget()->isVisible());
    EXPECT_TRUE(host.visiblePanels().empty());
    // The test's pointer owns the panel. Once it is gone the host must answer null for the number,
    // not a dangling pointer.
    bar.reset();
    EXPECT_EQ(host.panel(number), nullptr);
}

TEST_P(PanelHostContract, VisiblePanelsStandByLevelThenByLastOrderedFront) {
    auto& host = desk().panelHost();
    auto ghost = host.makePanel(styleAt(PanelLevel::above));
    auto popup = host.makePanel(styleAt(PanelLevel::popup));
    auto bar1 = host.makePanel(styleAt(PanelLevel::bar));
    auto bar2 = host.makePanel(styleAt(PanelLevel::bar));
    // Ordering front runs from ghost to bar2, so bar2 comes last and stands before bar1 at their
    // shared level. Ghost stays first although it was ordered earliest, because level outranks
    // recency.
    for (auto* p : {ghost.get(), popup.get(), bar1.get(), bar2.get()}) {
        p->setFrame(Rect{100, 20, 200, 60});
        p->orderFront();
    }
    EXPECT_EQ(host.visiblePanels(),
              (std::vector<PanelWindow*>{ghost.get(), popup.get(), bar2.get(), bar1.get()}));
    bar1->orderFront();
    EXPECT_EQ(host.visiblePanels(),
              (std::vector<PanelWindow*>{ghost.get(), popup.get(), bar1.get(), bar2.get()}));
    EXPECT_NE(bar1->windowNumber(), bar2->windowNumber());
    EXPECT_EQ(host.panel(bar2->windowNumber()), bar2.get());
    // A new level takes effect on a panel already shown, without another orderFront: popup drops
    // from second place to last.
    popup->setLevel(PanelLevel::belowBars);
    EXPECT_EQ(popup->level(), PanelLevel::belowBars);
    EXPECT_EQ(host.visiblePanels().back(), popup.get());
}

TEST_P(PanelHostContract, SetFrameReportsEachMoveAndResizeOnce) {
    auto& host = desk().panelHost();
    auto bar = host.makePanel(styleAt(PanelLevel::bar));
    bar->setFrame(Rect{100, 20, 400, 60});
    bar->orderFront();
    int moves = 0, resizes = 0;
    // The callbacks are set after the first frame and orderFront, so the counts start from a panel
    // already in place.
    bar->onMoved = [&] { ++moves; };
    bar->onResized = [&] { ++resizes; };
    // Three calls give one move (x 100 to 120), one resize (width 400 to 420) and, for the
    // repeated frame, nothing.
    bar->setFrame(Rect{120, 20, 400, 60});
    bar->setFrame(Rect{120, 20, 420, 60});
    bar->setFrame(Rect{120, 20, 420, 60});
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(resizes, 1);
    // Both at once: the move is told first.
    std::vector<std::string> told;
    bar->onMoved = [&] { told.push_back("moved"); };
    bar->onResized = [&] { told.push_back("resized"); };
    bar->setFrame(Rect{140, 30, 440, 60});
    EXPECT_EQ(told, (std::vector<std::string>{"moved", "resized"}));
    // Onto the second display.
    bar->setFrame(Rect{1500, 20, 440, 60});
    const auto displays = desk().windowServer().activeDisplays();
    // Stops the test here if there are not two displays, since the next line indexes the second.
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(bar->display(), std::optional<uint32_t>(displays[1]));
}

} // namespace DesktopContract
