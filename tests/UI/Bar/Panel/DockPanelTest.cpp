/*
 * Drives a DockPanel through a simulated desk and checks what the user would see and what the bar
 * reports to its owner. A test builds a World, makes a bar in it, hooks the panel's callbacks,
 * then moves the pointer, presses buttons and advances a scripted clock. Gestures travel from the
 * simulated pointer through the event loop into the panel, which changes its model, frame or
 * pop-ups and calls back. Screen coordinates grow upwards, so a bar's maxY is its top edge and
 * pop-ups stand above it. Time moves only when a test advances it, so delays are probed just
 * before and just after their limit.
 */
#include "BarPanelWorld.h"

#include <QPainterPath>

#include "Model/BarPanelLayout.h"
#include "Platform/Sim/ScriptedPresenters.h"
#include "UI/Bar/Panel/DragGhostWindow.h"
#include "UI/Bar/PopUps/ItemListPanel.h"
#include "UI/Bar/PopUps/PopUpWindow.h"
#include "UI/Bar/PopUps/PreviewPanel.h"
#include "UI/Bar/PopUps/RecentAppsPanel.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DockPanelTestFile {

using namespace BarTest;

namespace {
// Collects what a panel reports, so a test can check both the values and how often each callback
// came. A test that needs onContextMenu, onPinnedRemoved or another hook sets it on the panel
// itself.
struct Recorder {
    std::vector<int> clicks;
    int pressesFinished = 0;
    std::vector<std::vector<std::string>> reorders;
    int layoutChanges = 0;
    int dragsFinished = 0;
    // Replaces the panel's five callbacks with ones that capture this. The Recorder must therefore
    // stay at its address while events are being delivered, and a callback a test sets later on
    // the same member takes the Recorder's place.
    void attach(DockPanel& p) {
        p.onIconClick = [this](int s) { clicks.push_back(s); };
        p.onPressFinished = [this] { ++pressesFinished; };
        p.onPinnedReordered = [this](const std::vector<std::string>& ids) { reorders.push_back(ids); };
        p.onDragLayoutChanged = [this] { ++layoutChanges; };
        p.onDragFinished = [this] { ++dragsFinished; };
    }
};
} // namespace

// The pinned app takes slot 0, so the Trash is slot 1. The rows sit on both sides of the limit:
// 3.0 points of travel still click, 3.1 do not. A new World per row keeps one gesture from leaking
// into the next.
TEST(DockPanel, PressAndReleaseWithinThreePointsOnTheTrashClicks) {
    struct Row {
        double moved;
        bool clicks;
    };
    for (const Row row : {Row{0, true}, Row{3.0, true}, Row{3.1, false}, Row{20, false}}) {
        World w;
        DockPanel& p = w.makeBar({pinnedApp("a")}, {}, {BarAccessory::trash()});
        Recorder r;
        r.attach(p);
        const Point trash = w.slotCentre(1);
        w.moveTo(trash);
        w.press();
        w.moveTo({trash.x + row.moved, trash.y});
        w.release();
        // For the clicking rows the list must be exactly {1}, so a click on another slot or a
        // doubled click fails as well.
        EXPECT_EQ(r.clicks == std::vector<int>{1}, row.clicks) << "moved " << row.moved;
        // The end of the press is reported once whether or not it became a click.
        EXPECT_EQ(r.pressesFinished, 1) << "moved " << row.moved;
    }
}

// A pinned icon can be dragged, and its limit is wider than the Trash's: 4 points of travel are
// still a click, 5 start a drag. Both halves use the same bar, so the second also shows that a
// drag can follow a click.
TEST(DockPanel, PinnedIconClicksWithinFourPointsAndDragsBeyond) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b"), pinnedApp("c")});
    Recorder r;
    r.attach(p);
    const Point a = w.slotCentre(0);
    w.moveTo(a);
    w.press();
    w.moveTo({a.x + 4, a.y});
    EXPECT_FALSE(p.pinnedDragStarted());
    w.release();
    EXPECT_EQ(r.clicks, std::vector<int>{0});
    EXPECT_TRUE(r.reorders.empty());

    w.moveTo(a);
    w.press();
    w.moveTo({a.x + 5, a.y});
    EXPECT_TRUE(p.pinnedDragStarted());
    // The model names the app being dragged, not its slot, because slots shift while the order
    // changes live.
    EXPECT_EQ(p.model().draggingBundleID(), std::optional<std::string>("a"));
    w.release();
    // The one click is left over from the first half; the drag must add none.
    EXPECT_EQ(r.clicks.size(), 1u) << "a drag is no click";
    EXPECT_EQ(r.dragsFinished, 1);
}

// Follows a reorder through its stages: the model changes while the button is still down, the new
// order is reported once on release, and the drag mark in the model goes only after the ghost has
// landed.
TEST(DockPanel, PinnedDragReordersLiveAndStoresTheNewOrder) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b"), pinnedApp("c")});
    Recorder r;
    r.attach(p);
    const double s = p.model().iconSize();
    // Past the centre of the second icon (8 + (s + 8) + s/2 along the bar) and out of its grouping
    // zone (0.3·s around its centre), where the icons would hold still.
    const Point target{p.frame().x + 8 + (s + 8) + s / 2 + 0.3 * s + 1, w.slotCentre(0).y};
    // With an icon size of 40, for example, the second icon's centre lies 8 + 48 + 20 = 76 from
    // the bar's left end, its grouping zone reaches to 76 + 12 = 88, and the target is at 89, one
    // point beyond it.
    w.moveTo(w.slotCentre(0));
    w.press();
    // Ten points are enough to turn the press into a drag before the pointer jumps to the target.
    w.moveTo({w.slotCentre(0).x + 10, target.y});
    w.moveTo(target);
    EXPECT_EQ(ids(p.model().pinned()), (std::vector<std::string>{"b", "a", "c"})) << "live order";
    w.release();
    // The reorder is reported as one complete list of ids, not as a move from one slot to another.
    EXPECT_EQ(r.reorders, (std::vector<std::vector<std::string>>{{"b", "a", "c"}}));
    EXPECT_EQ(ids(p.model().pinned()), (std::vector<std::string>{"b", "a", "c"}));
    // Two moves and a release add up to a single layout change.
    EXPECT_EQ(r.layoutChanges, 1);
    // Checked before the clock moves on, so the end of the drag is reported without waiting for
    // the ghost's flight home.
    EXPECT_EQ(r.dragsFinished, 1);
    // The ghost flies home and the real icon shows again.
    w.advance(0.2);
    EXPECT_EQ(p.model().draggingBundleID(), std::nullopt);
}

// While a pinned icon is being dragged, the right button means cancel: the order from before the
// drag returns and the context menu hook is not called.
TEST(DockPanel, RightPressDuringAPinnedDragPutsTheOrderBackAndShowsNoMenu) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b"), pinnedApp("c")});
    Recorder r;
    r.attach(p);
    int menus = 0;
    p.onContextMenu = [&](DockPanel&, int, Point) { ++menus; };
    w.moveTo(w.slotCentre(0));
    w.press();
    // One point past the grouping zone of the last icon, so "a" has passed both others and stands
    // at the end.
    w.moveTo({w.slotCentre(2).x + 0.3 * p.model().iconSize() + 1, w.slotCentre(2).y});
    ASSERT_EQ(ids(p.model().pinned()), (std::vector<std::string>{"b", "c", "a"}));
    // The right button is pressed on the desk itself, and the loop must run before its effect can
    // be checked.
    w.desk->pressButton(Platform::PointerButton::right);
    w.loop.runPending();
    EXPECT_EQ(ids(p.model().pinned()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(menus, 0);
    EXPECT_FALSE(p.pinnedDragStarted());
    // A cancelled drag reports its end too, so an owner that waits for onDragFinished is not left
    // waiting.
    EXPECT_EQ(r.dragsFinished, 1);
}

// Distance alone can arm the removal. No time is advanced here, so the state cannot have come from
// the 0.6 second timer that the next test measures.
TEST(DockPanel, DraggingFarOffTheBarRemovesThePinnedApp) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b")});
    Recorder r;
    r.attach(p);
    std::vector<std::string> removed;
    // Returning true accepts the removal; returning false leaves the app in the bar, as
    // RefusedRemovalFallsThroughAndTheOrderComesBack shows.
    p.onPinnedRemoved = [&](const std::string& id) {
        removed.push_back(id);
        return true;
    };
    const Point a = w.slotCentre(0);
    w.moveTo(a);
    w.press();
    w.moveTo({a.x, a.y + 20});
    // 41 pt above the bar's top: removal shows at once.
    w.moveTo({a.x, p.frame().maxY() + 41});
    EXPECT_EQ(p.removeState(), DragRemoveState::remove);
    w.release();
    EXPECT_EQ(removed, std::vector<std::string>{"a"});
    EXPECT_EQ(ids(p.model().pinned()), std::vector<std::string>{"b"});
    // A removal is reported through onPinnedRemoved alone. If it came as a reorder too, the owner
    // would hear of the same change twice.
    EXPECT_TRUE(r.reorders.empty());
}

// Between the bar and the distance where removal is immediate, the pointer has to stay outside for
// 0.6 seconds. Coming back near the bar takes the intent away again, so a brief slip off the edge
// costs nothing.
TEST(DockPanel, RemovalArmsAfterSixTenthsOfASecondJustOutsideTheBar) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b")});
    const Point a = w.slotCentre(0);
    w.moveTo(a);
    w.press();
    // 20 points above the top is outside the bar but short of the 41 points that remove at once,
    // so only the timer can arm the removal.
    w.moveTo({a.x, p.frame().maxY() + 20});
    EXPECT_EQ(p.removeState(), DragRemoveState::none);
    // 0.59 seconds is just short of the limit; the next step of 0.02 brings the total to 0.61 and
    // crosses it.
    w.advance(0.59);
    EXPECT_EQ(p.removeState(), DragRemoveState::none);
    w.advance(0.02);
    EXPECT_EQ(p.removeState(), DragRemoveState::remove);
    // Back within 12 pt of the bar clears it.
    w.moveTo({a.x, p.frame().maxY() + 5});
    EXPECT_EQ(p.removeState(), DragRemoveState::none);
    w.release();
}

// The owner has the last word on a removal. When its callback returns false, the panel must not
// drop the app from its model.
TEST(DockPanel, RefusedRemovalFallsThroughAndTheOrderComesBack) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b")});
    p.onPinnedRemoved = [](const std::string&) { return false; };
    const Point a = w.slotCentre(0);
    // 60 points is past the distance for immediate removal, so no waiting is needed for the
    // callback to be asked.
    w.drag(a, {a.x, p.frame().maxY() + 60});
    EXPECT_EQ(ids(p.model().pinned()), (std::vector<std::string>{"a", "b"}));
}

// Resting on another app's icon marks it as the group target after half a second, and the release
// then reports the pair. The pointer goes straight to the icon's centre, inside the grouping zone,
// where the icons hold still instead of making room.
TEST(DockPanel, HoldingOverAnotherAppForHalfASecondGroupsOnRelease) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b"), pinnedApp("c")});
    std::vector<std::pair<std::string, std::string>> grouped;
    p.onPinnedGrouped = [&](const std::string& d, const std::string& t) {
        grouped.emplace_back(d, t);
        return true;
    };
    const Point a = w.slotCentre(0);
    w.moveTo(a);
    w.press();
    // Starts the drag first. The 6 points are beyond the 4 that still count as a click.
    w.moveTo({a.x + 6, a.y});
    w.moveTo(w.slotCentre(2)); // right over "c"
    // No target yet: arriving over an icon is not enough, otherwise merely passing over one would
    // offer a group.
    EXPECT_EQ(p.model().groupTargetID(), std::nullopt);
    w.advance(0.5);
    EXPECT_EQ(p.model().groupTargetID(), std::optional<std::string>("c"));
    w.release();
    // The dragged app comes first in the pair and the app it was dropped on second.
    EXPECT_EQ(grouped, (std::vector<std::pair<std::string, std::string>>{{"a", "c"}}));
    // The panel only reports the pair. It leaves its own list as it was, even though the callback
    // returned true, and the owner has to write the grouped tile into the model.
    EXPECT_EQ(ids(p.model().pinned()), (std::vector<std::string>{"a", "b", "c"}))
        << "the coordinator shows the group";
}

// The panel has to remember what was pressed rather than its index. The slot number in the
// callback is worked out at release from the model as it stands then.
TEST(DockPanel, ReleaseAfterAnUpdateClicksThePressedAppNotItsOldSlot) {
    // An update between press and release re-indexes the slots; the click goes to what was pressed.
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b")}, {}, {BarAccessory::trash()});
    Recorder r;
    r.attach(p);
    w.moveTo(w.slotCentre(1)); // "b"
    w.press();
    // A new app in front moves "b" from slot 1 to slot 2 while the button is down. Reporting the
    // old index would click "a".
    p.model().pinned = std::vector<PinnedBarApp>{pinnedApp("new"), pinnedApp("a"), pinnedApp("b")};
    w.release();
    EXPECT_EQ(r.clicks, std::vector<int>{2}) << "b now stands at slot 2";
    // The bar now holds three apps and the Trash, so it is fitted again before the centre of slot
    // 3 is asked for.
    w.fit();

    w.moveTo(w.slotCentre(3)); // the Trash
    w.press();
    // Two apps leave during the press, and the Trash goes from slot 3 to slot 1. An index kept
    // from the press would point past the end of the bar.
    p.model().pinned = std::vector<PinnedBarApp>{pinnedApp("b")};
    w.release();
    EXPECT_EQ(r.clicks, (std::vector<int>{2, 1})) << "the Trash now stands at slot 1";
}

// A press that hits no icon takes hold of the bar itself. Small travel leaves the frame alone, and
// neither outcome counts as a click.
TEST(DockPanel, PressOnEmptySpaceMovesTheBarAndNeverClicks) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")});
    Recorder r;
    r.attach(p);
    const Rect before = p.frame();
    const Point edge{before.x + 3, before.y + before.height / 2}; // in the end padding
    w.moveTo(edge);
    w.press();
    w.moveTo({edge.x + 2, edge.y});
    EXPECT_EQ(p.frame(), before) << "inside the click radius the bar stays";
    // The frame moves by the whole distance from the press, 50 and 30, not by the 48 left after
    // the first 2 points. The point that was grabbed stays under the pointer.
    w.moveTo({edge.x + 50, edge.y + 30});
    EXPECT_EQ(p.frame().x, before.x + 50);
    EXPECT_EQ(p.frame().y, before.y + 30);
    w.release();
    EXPECT_TRUE(r.clicks.empty());
    EXPECT_EQ(r.pressesFinished, 1);
}

// Each event carries the place where it happened, and the panel must use that instead of asking
// where the pointer is now. Otherwise this press would be taken to lie 200 points away from the
// bar.
TEST(DockPanel, AGestureReadLateActsWhereItsPressWasMade) {
    // A busy app reads the whole gesture after the pointer has moved on: the press counts where it
    // was made, and the bar ends where the pointer is.
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")}, {}, {BarAccessory::trash()});
    Recorder r;
    r.attach(p);
    const Rect before = p.frame();
    const Point end{before.x + 3, before.midY()}; // in the end padding
    w.moveTo(end);
    // From here the pointer moves and its buttons change, but the app reads none of it until the
    // hold is lifted.
    w.desk->pointer().holdEvents(true);
    w.press();
    w.moveTo({end.x + 40, end.y + 20});
    w.moveTo({end.x + 80, end.y + 40});
    w.release();
    w.moveTo({end.x + 200, end.y + 90}); // and on, with the button up
    EXPECT_EQ(p.frame(), before) << "nothing read yet";
    w.desk->pointer().holdEvents(false);
    w.loop.runPending();
    // The bar follows the pointer to the release at +80 and +40. The later move to +200 came with
    // the button up and must not count.
    EXPECT_EQ(p.frame().x, before.x + 80);
    EXPECT_EQ(p.frame().y, before.y + 40);
    EXPECT_TRUE(r.clicks.empty());
    EXPECT_EQ(r.pressesFinished, 1);
}

// Two sources can tell the panel that a drag is over: the release event and its own check of the
// buttons. Whichever comes first, the bar has to end where the button was let go, and the other
// must not move it again.
TEST(DockPanel, ABarDragWhoseReleaseTheAppSeesFirstOnThePointerEndsWhereItWasLetGo) {
    // The app read the start of the drag, then fell behind: its check of the buttons finds them up
    // before the rest of the drag is read.
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")});
    Recorder r;
    r.attach(p);
    const Rect before = p.frame();
    const Point end{before.x + 3, before.midY()};
    w.moveTo(end);
    w.press();
    w.moveTo({end.x + 20, end.y + 10});
    // Makes sure the drag is really running before the events are held back; without this the rest
    // would test a press that had never been read.
    ASSERT_EQ(p.frame().x, before.x + 20);
    w.desk->pointer().holdEvents(true);
    w.moveTo({end.x + 60, end.y + 30});
    w.moveTo({end.x + 90, end.y + 45});
    w.release();
    // Gives the panel time to check the buttons while the moves and the release are still held.
    // The bar must end at +90 although the last move it read was at +20.
    w.advance(0.1);
    EXPECT_EQ(p.frame().x, before.x + 90);
    EXPECT_EQ(p.frame().y, before.y + 45);
    w.desk->pointer().holdEvents(false);
    // The held events arrive after the drag has ended, and the frame must not change because of
    // them.
    w.loop.runPending();
    EXPECT_EQ(p.frame().x, before.x + 90);
    EXPECT_EQ(p.frame().y, before.y + 45);
    EXPECT_TRUE(r.clicks.empty());
}

// When press and release are read, the pointer is already 300 points to the right and 200 up. The
// click still belongs to slot 1, and the distance to the pointer's present place must not turn it
// into a drag.
TEST(DockPanel, AClickReadLateIsTheClickOfWhereItWasMade) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")}, {}, {BarAccessory::trash()});
    Recorder r;
    r.attach(p);
    const Point trash = w.slotCentre(1);
    w.moveTo(trash);
    w.desk->pointer().holdEvents(true);
    w.press();
    w.release();
    w.moveTo({trash.x + 300, trash.y + 200});
    w.desk->pointer().holdEvents(false);
    w.loop.runPending();
    EXPECT_EQ(r.clicks, std::vector<int>{1});
    EXPECT_EQ(r.pressesFinished, 1);
}

TEST(DockPanel, SampleBarIgnoresPressesButSeesMoves) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")}, {}, {BarAccessory::trash()});
    // With input off, a click on the Trash, a drag from the pinned app and plain hovering all pass
    // without a report.
    p.takesInput = false;
    Recorder r;
    r.attach(p);
    int hovered = 0;
    p.onIconHovered = [&](int) { ++hovered; };
    w.moveTo(w.slotCentre(1));
    w.press();
    w.release();
    w.drag(w.slotCentre(0), w.slotCentre(1));
    EXPECT_TRUE(r.clicks.empty());
    EXPECT_EQ(r.pressesFinished, 0);
    EXPECT_FALSE(p.pinnedDragStarted());
    EXPECT_EQ(hovered, 0) << "a sample bar ignores the pointer for previews too";
}

// A left press with Control held counts as a request for the menu. The move by 30 points would
// start a drag of a running app after a plain press, so here it shows that the modifier settles
// the gesture at the press.
TEST(DockPanel, ControlClickOnARunningAppAsksForItsMenuAndStartsNoDrag) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")}, {openApp(300, "x")});
    std::vector<int> menus;
    p.onContextMenu = [&](DockPanel&, int slot, Point) { menus.push_back(slot); };
    w.moveTo(w.slotCentre(1));
    w.press(Platform::PointerModifier::control);
    w.moveTo({w.slotCentre(1).x + 30, w.slotCentre(1).y});
    EXPECT_FALSE(p.openDragStarted());
    w.release();
    EXPECT_EQ(menus, std::vector<int>{1});
}

// The completion tells how a slide ended: true when it reached its target, false when something
// cut it short. Each completion is called once.
TEST(DockPanel, SlideReachesItsTargetAndACancelledSlideReportsFalse) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")});
    std::vector<bool> first, second;
    const Rect start = p.frame();
    BarPanelLayout a{{start.x + 100, start.y, start.width, start.height}, {}};
    BarPanelLayout b{{start.x, start.y + 200, start.width, start.height}, {}};
    p.slide(a, 0.3, [&](bool f) { first.push_back(f); });
    w.advance(0.1);
    // Starting a second slide ends the first on the spot; its false arrives before the clock is
    // advanced again. The new slide starts from wherever the bar stands at that moment.
    p.slide(b, 0.3, [&](bool f) { second.push_back(f); });
    EXPECT_EQ(first, std::vector<bool>{false});
    w.advance(0.35);
    EXPECT_EQ(second, std::vector<bool>{true});
    // The frame equals the target exactly, so no rounding from the animation is left over.
    EXPECT_EQ(p.frame(), b.panelFrame);
    EXPECT_FALSE(p.isSliding());
    p.cancelSlide(); // nothing running: nothing called
    EXPECT_EQ(second.size(), 1u);

    std::vector<bool> instant;
    // A duration of zero still goes through the completion and reports true, so callers need no
    // special case for it.
    p.slide(a, 0, [&](bool f) { instant.push_back(f); });
    w.advance(0.02);
    EXPECT_EQ(instant, std::vector<bool>{true});
    EXPECT_EQ(p.frame(), a.panelFrame);
}

// Dragging a running app changes the model in several places: the drop spot appears, a placeholder
// may be pinned and the bar is anchored to its start. Taking the bar off the screen in the middle
// has to undo all of them.
TEST(DockPanel, OrderOutDuringAnOpenAppDragPutsBothListsBack) {
    World w;
    DockPanel& p = w.makeBar({}, {openApp(300, "x"), openApp(301, "y")});
    // A copy taken before the drag, compared as a whole afterwards, so both the apps and their
    // order must come back.
    const auto appsBefore = p.model().apps();
    const Point x = w.slotCentre(1); // slot 0 is nothing: no pinned apps and no spot yet
    w.moveTo(x);
    w.press();
    w.moveTo({x.x + 10, x.y});
    ASSERT_TRUE(p.openDragStarted());
    ASSERT_TRUE(p.model().showsPinnedDropSpot());
    w.moveTo({p.frame().x + 10, x.y}); // over the drop spot: a placeholder is pinned
    ASSERT_EQ(p.model().pinned().size(), 1u);
    p.orderOut();
    EXPECT_EQ(p.model().apps(), appsBefore);
    EXPECT_TRUE(p.model().pinned().empty());
    EXPECT_FALSE(p.model().showsPinnedDropSpot());
    EXPECT_FALSE(p.model().anchorsToStart());
    EXPECT_FALSE(p.isVisible());
    // The button was still down when the bar went, so the release comes when no drag is left to
    // finish.
    w.release();
}

// Hiding the bar takes its pop-ups with it. Setting the same state twice must act once, and
// showing the bar again does not bring the list back.
TEST(DockPanel, HiddenStateClosesPopUpsOnceAndShowingReopensNothing) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")}, {}, {BarAccessory::folder("/data")});
    int changes = 0;
    p.onPreviewStateChanged = [&] { ++changes; };
    p.listProvider = [](DockPanel&, const BarListKind&) { return ListContent{"Data", {}}; };
    p.showList(BarListKind::folder("/data"));
    ASSERT_TRUE(p.shownList());
    // Opening the list may be reported as well, so the count starts over and covers the hiding
    // alone.
    changes = 0;
    p.setHiddenState(true);
    p.setHiddenState(true);
    EXPECT_FALSE(p.shownList());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(p.iconIndex({20, 20}), std::nullopt) << "no slots while hidden";
    p.setHiddenState(false);
    EXPECT_FALSE(p.shownList());
    EXPECT_EQ(p.iconIndex({20, 20}), std::optional<int>(0));
}

namespace {
// Two cards with the window ids 10 and 11, owned by the given process. The hover test works out
// the preview's width from exactly two cards, and PreviewFollowsTheAppsWindows refers to these
// ids, so changing either breaks those tests.
PreviewContent twoWindows(int32_t pid) {
    PreviewContent c;
    c.pid = pid;
    c.appName = "Editor";
    c.screenRecordingGranted = true;
    PreviewCard a;
    a.windowID = 10;
    a.ownerPID = pid;
    a.label = "One";
    a.size = {600, 400};
    // Copied from the first card, so owner and size are the same; only the id and the label
    // differ.
    PreviewCard b = a;
    b.windowID = 11;
    b.label = "Two";
    c.cards = {a, b};
    return c;
}
} // namespace

// The preview opens 0.25 seconds after the pointer comes to rest on an icon, tried here at 0.2 and
// 0.26, and closes 0.3 seconds after it has left, tried at 0.29 and 0.31. The second delay gives
// the pointer time to cross the gap into the preview.
TEST(DockPanel, HoverOpensThePreviewAfterAQuarterSecondBesideTheIcon) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a", 200)}, {openApp(300, "x")});
    std::vector<int> asked;
    p.previewContentProvider = [&](DockPanel&, int slot) {
        asked.push_back(slot);
        return twoWindows(200);
    };
    w.placeAt(600); // far enough from the screen's edge that the preview is not pushed aside
    w.moveTo(w.slotCentre(0));
    w.advance(0.2);
    EXPECT_EQ(p.previewIconIndex(), std::nullopt);
    w.advance(0.06);
    ASSERT_EQ(p.previewIconIndex(), std::optional<int>(0));
    // The content is asked for once per opening, for the slot under the pointer.
    EXPECT_EQ(asked, std::vector<int>{0});
    PreviewPanel& preview = p.preview();
    EXPECT_TRUE(preview.window().isVisible());
    // Two cards: 2·200 + 12 + 24 wide, 195 high, 6 pt above the bar, centred on the icon.
    const Rect f = preview.window().frame();
    EXPECT_EQ(f.width, 436);
    EXPECT_EQ(f.height, 195);
    EXPECT_EQ(f.y, p.frame().maxY() + 6);
    EXPECT_DOUBLE_EQ(f.x + f.width / 2, w.slotCentre(0).x);

    // Off the icons onto the empty end of the bar: closed 0.3 s later.
    w.moveTo({p.frame().maxX() - 3, w.slotCentre(0).y});
    w.advance(0.29);
    EXPECT_TRUE(preview.window().isVisible());
    w.advance(0.02);
    EXPECT_FALSE(preview.window().isVisible());
    EXPECT_EQ(p.previewIconIndex(), std::nullopt);
}

// The window's shape has to match the visible bar, so its round corners and the spare room of an
// enlarged panel are left out.
TEST(DockPanel, TheBarsWindowShowsItsRoundedGlassAndNothingAroundIt) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a", 200)}, {openApp(300, "x")});
    const Rect f = p.frame();
    // The shape is in window coordinates, which in Qt start at the top left and grow downwards,
    // unlike the panel's frame.
    QPainterPath shape = p.window().shape();
    EXPECT_TRUE(shape.contains(QPointF(f.width / 2, f.height / 2)));
    EXPECT_FALSE(shape.contains(QPointF(1, 1))) << "a round corner";
    EXPECT_FALSE(shape.contains(QPointF(f.width - 1, f.height - 1)));
    // A panel taller than the bar (as during a drag) shows the bar where it stands, and nothing above.
    p.setFrame({f.x, f.y, f.width + 100, f.height + 50});
    // The bar stands at the lower left of the enlarged panel, leaving 50 points free above it and
    // 100 to its right.
    p.setContentOffset({0, 0});
    shape = p.window().shape();
    // Counted from the window's top, the bar starts 50 points down. For a bar 64 high its middle
    // is at 50 + 32 = 82.
    EXPECT_TRUE(shape.contains(QPointF(f.width / 2, 50 + f.height / 2)));
    EXPECT_FALSE(shape.contains(QPointF(f.width / 2, 25))) << "the empty part of the panel";
    EXPECT_FALSE(shape.contains(QPointF(f.width + 50, 50 + f.height / 2)));
}

// A hidden preview is kept for popUpReleaseDelay and then destroyed together with its host panels.
// Any reference obtained from preview() is good only until then, so this test calls preview()
// afresh after the release.
TEST(DockPanel, PreviewHiddenHalfAMinuteIsReleasedAndMadeAgainOnTheNextHover) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a", 200)}, {openApp(300, "x")});
    p.previewContentProvider = [&](DockPanel&, int) { return twoWindows(200); };
    auto& host = w.desk->panelHost();
    // Counted before the first hover; the count after the release has to come back to this number,
    // or a window was left behind.
    const std::size_t barOnly = host.panelCount();
    EXPECT_EQ(p.popUpCount(), 0);
    w.placeAt(600);
    w.moveTo(w.slotCentre(0));
    w.advance(0.26);
    ASSERT_TRUE(p.shownPreviewContent());
    EXPECT_EQ(p.popUpCount(), 1);
    EXPECT_GT(host.panelCount(), barOnly);
    const Rect shownFrame = p.preview().window().frame();

    // Shown for a minute: it stays.
    w.advance(60);
    ASSERT_TRUE(p.shownPreviewContent());
    EXPECT_EQ(p.popUpCount(), 1);
    // Hidden: kept a while, in case the pointer comes back, then released with its windows.
    w.moveTo({p.frame().maxX() - 3, w.slotCentre(0).y});
    w.advance(0.31);
    ASSERT_EQ(p.shownPreviewContent(), nullptr);
    // The preview has been hidden for about 0.01 seconds, so this stops just under a second short
    // of the limit, and the 2 seconds that follow pass it.
    w.advance(DockPanel::popUpReleaseDelay - 1);
    EXPECT_EQ(p.popUpCount(), 1);
    w.advance(2);
    EXPECT_EQ(p.popUpCount(), 0);
    EXPECT_EQ(host.panelCount(), barOnly);

    // The next hover makes it again, where and as it was.
    w.moveTo(w.slotCentre(0));
    w.advance(0.26);
    ASSERT_TRUE(p.shownPreviewContent());
    EXPECT_EQ(p.shownPreviewContent()->cards.size(), 2u);
    EXPECT_TRUE(p.preview().window().isVisible());
    EXPECT_EQ(p.preview().window().frame(), shownFrame);
}

// Moves with a button down belong to the drag, so they neither report a hover nor start the
// preview's timer.
TEST(DockPanel, NoPreviewOpensWhileAButtonIsHeld) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a", 200)}, {openApp(300, "x")});
    std::vector<int> hovered;
    p.onIconHovered = [&](int slot) { hovered.push_back(slot); };
    p.previewContentProvider = [&](DockPanel&, int) { return twoWindows(200); };
    w.placeAt(600);
    // A drag of the pinned icon over the running app's icon, held there for a second.
    w.moveTo(w.slotCentre(0));
    // Long enough to report the hover on slot 0, too short for the preview to open before the
    // press.
    w.advance(0.1);
    w.press();
    w.moveTo({w.slotCentre(0).x + 20, w.slotCentre(0).y});
    w.moveTo(w.slotCentre(1));
    w.advance(1.0);
    EXPECT_EQ(p.previewIconIndex(), std::nullopt);
    EXPECT_EQ(hovered, std::vector<int>{0}) << "held moves report no hover";
    w.release();
    // Plain moves hover again.
    w.moveTo({w.slotCentre(1).x + 1, w.slotCentre(1).y});
    w.advance(0.26);
    // Asks only that some preview opens, not for which slot.
    EXPECT_NE(p.previewIconIndex(), std::nullopt);
}

// A click shows that the user has chosen, so the preview stays away however long the pointer rests
// there. Leaving the icon, here for the empty end of the bar, lifts this, and the usual quarter
// second applies again.
TEST(DockPanel, ClickedIconKeepsItsPreviewAwayUntilThePointerLeavesIt) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a", 200)});
    p.previewContentProvider = [&](DockPanel&, int) { return twoWindows(200); };
    w.moveTo(w.slotCentre(0));
    w.press();
    w.release();
    w.advance(1.0);
    EXPECT_EQ(p.previewIconIndex(), std::nullopt);
    w.moveTo({p.frame().maxX() - 3, w.slotCentre(0).y});
    w.moveTo(w.slotCentre(0));
    w.advance(0.26);
    EXPECT_EQ(p.previewIconIndex(), std::optional<int>(0));
}

// The rows cover the forms of the text: none, the singular, a number with a thousands separator,
// and no value at all when the count could not be had.
TEST(DockPanel, TrashTipShowsTheCountAfterAQuarterSecond) {
    struct Row {
        std::optional<int> count;
        const char* text;
    };
    for (const Row row : {Row{0, "Trash is empty"}, Row{1, "Trash: 1 item"}, Row{1234, "Trash: 1,234 items"},
                          Row{std::nullopt, "Trash can't be read"}}) {
        World w;
        DockPanel& p = w.makeBar({pinnedApp("a")}, {}, {BarAccessory::trash()});
        int looks = 0;
        p.onTrashLook = [&] { ++looks; };
        p.trashItemCount = [&] { return row.count; };
        w.moveTo(w.slotCentre(1));
        // The look is asked for as soon as the pointer arrives, well before the tip is due, while
        // the text is read when the tip shows.
        EXPECT_EQ(looks, 1);
        w.advance(0.24);
        EXPECT_FALSE(w.notice->isShown());
        w.advance(0.02);
        EXPECT_TRUE(w.notice->isShown());
        EXPECT_EQ(w.notice->text(), row.text);
        EXPECT_FALSE(w.notice->hasPendingHide()) << "the tip stays while hovered";
        w.moveTo(w.slotCentre(0));
        EXPECT_FALSE(w.notice->isShown());
    }
}

// Takes an item list through its life: opened by hovering, kept while the pointer is inside,
// closed by a pick, opened at once by a click and closed by a press elsewhere.
TEST(DockPanel, ItemListOpensOnHoverPicksAndClosesOnAnOutsidePress) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")}, {}, {BarAccessory::folder("/data"), BarAccessory::trash()});
    std::vector<ListPanelItem> rows{{"one.txt", colourIcon(0xff00ff00u), false, false},
                                    {"two.txt", colourIcon(0xff00ff00u), false, false}};
    p.listProvider = [&](DockPanel&, const BarListKind& k) {
        EXPECT_EQ(k, BarListKind::folder("/data"));
        return std::optional<ListContent>(ListContent{"data", rows});
    };
    std::vector<int> picked;
    p.onListPicked = [&](DockPanel&, const BarListKind&, int row) { picked.push_back(row); };
    w.moveTo(w.slotCentre(1));
    w.advance(0.24);
    EXPECT_FALSE(p.shownList());
    w.advance(0.02);
    ASSERT_EQ(p.shownList(), std::optional<BarListKind>(BarListKind::folder("/data")));
    ItemListPanel& list = p.listPanel();
    const Rect lf = list.window().frame();
    EXPECT_EQ(lf.y, p.frame().maxY() + 6) << "above the bar";

    // Into the list and onto its second row (rows from the top, 32 pt each, 28 pt below the top).
    const Point row2{lf.x + 40, lf.maxY() - 28 - 32 - 16};
    // The header takes 28 points and the first row 32, so the second row spans 60 to 92 below the
    // top and its middle is at 76.
    w.moveTo(row2);
    // Longer than the 0.3 seconds after which a pop-up closes once the pointer has left both it
    // and its icon.
    w.advance(0.5);
    EXPECT_TRUE(p.shownList()) << "the pointer in the list keeps it";
    w.press();
    w.release();
    EXPECT_EQ(picked, std::vector<int>{1});
    EXPECT_FALSE(p.shownList()) << "a pick closes the list";

    // Open again by a click, then press outside on the editor's window.
    w.moveTo(w.slotCentre(1));
    w.press();
    w.release();
    ASSERT_TRUE(p.shownList());
    w.moveTo({700, 600});
    w.press();
    w.release();
    EXPECT_FALSE(p.shownList());
}

// A pick closes the list unless the callback sets keepListOpen on the panel it is given. The panel
// therefore has to look at the flag after the callback, not before it.
TEST(DockPanel, ListPickThatAsksToKeepTheListOpenKeepsIt) {
    World w;
    DockPanel& p = w.makeBar({}, {}, {BarAccessory::shortcuts()});
    p.listProvider = [&](DockPanel&, const BarListKind&) {
        return std::optional<ListContent>(ListContent{std::nullopt, {{"Run", nullptr, false, false}}});
    };
    p.onListPicked = [&](DockPanel& panel, const BarListKind&, int) { panel.keepListOpen = true; };
    p.showList(BarListKind::shortcuts());
    const Rect lf = p.listPanel().window().frame();
    // This list has no title, so its first row starts 8 points below the top instead of 28, and
    // its middle is at 8 + 16 = 24.
    w.moveTo({lf.x + 40, lf.maxY() - 8 - 16});
    w.press();
    w.release();
    EXPECT_TRUE(p.shownList());
}

// Writing to the model closes an open list only when the set of apps changes. A live icon rewrites
// the lists often, and a comparison that included pictures would shut the list under the user's
// pointer.
TEST(DockPanel, IconOnlyRewriteKeepsAnOpenListAndANewAppClosesIt) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")}, {openApp(300, "x")}, {BarAccessory::folder("/data")});
    p.listProvider = [&](DockPanel&, const BarListKind&) {
        return std::optional<ListContent>(ListContent{});
    };
    p.showList(BarListKind::folder("/data"));
    ASSERT_TRUE(p.shownList());
    // A live icon redraws: same apps, new pictures.
    auto apps = p.model().apps();
    apps[0].icon = colourIcon(0xff000000u);
    p.model().apps = apps;
    auto pinned = p.model().pinned();
    pinned[0].icon = colourIcon(0xff000000u);
    p.model().pinned = pinned;
    EXPECT_TRUE(p.shownList());
    // The same list with one more app: now the slots shift, and the open list would no longer
    // stand beside its icon.
    apps.push_back(openApp(301, "y"));
    p.model().apps = apps;
    EXPECT_FALSE(p.shownList());
}

// The stack of recent apps has its own slot, here 1 after the pinned app. Clicking it opens or
// closes the grid inside the panel and is not passed on through onIconClick.
TEST(DockPanel, StackClickOpensTheRecentGridAndAPickReportsTheApp) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")});
    RecentApp r1{"r1", "/Applications/r1.app", "First", colourIcon(0xff0000ffu)};
    RecentApp r2{"r2", "/Applications/r2.app", "Second", colourIcon(0xff0000ffu)};
    p.model().recents = std::vector<RecentApp>{r1, r2};
    p.model().stackIcon = colourIcon(0xff00ffffu);
    // The stack adds a slot, so the bar is fitted again before its centre is used.
    w.fit();
    std::vector<std::string> picked;
    p.onRecentAppPicked = [&](const RecentApp& app) { picked.push_back(app.bundleID); };
    int clicks = 0;
    p.onIconClick = [&](int) { ++clicks; };
    w.moveTo(w.slotCentre(1));
    w.press();
    w.release();
    ASSERT_TRUE(p.isRecentPanelOpen());
    EXPECT_EQ(clicks, 0);
    RecentAppsPanel& grid = p.recentPanel();
    const Rect gf = grid.window().frame();
    // Cell 1 of a row of four: the grid is centred, the top row's top 28 pt below the panel's top... its
    // centre in the second cell.
    auto* cell = grid.cells().at(1);
    const Point c = PopUpWindow::toScreen(grid.window(), cell, QPointF(42, 38));
    (void)gf;
    w.moveTo(c);
    w.press();
    w.release();
    // The cells follow the order of the recents, so index 1 is the second app.
    EXPECT_EQ(picked, std::vector<std::string>{"r2"});
    EXPECT_FALSE(p.isRecentPanelOpen());

    // Open again and press outside: it closes; a second click on the stack also closes it.
    w.moveTo(w.slotCentre(1));
    w.press();
    w.release();
    ASSERT_TRUE(p.isRecentPanelOpen());
    w.moveTo({700, 600});
    w.press();
    w.release();
    EXPECT_FALSE(p.isRecentPanelOpen());
    w.moveTo(w.slotCentre(1));
    w.press();
    w.release();
    ASSERT_TRUE(p.isRecentPanelOpen());
    // The pointer still rests on the stack. If this press closed the grid as one made outside it,
    // the release would open it again and the grid would seem impossible to close.
    w.press();
    w.release();
    EXPECT_FALSE(p.isRecentPanelOpen()) << "the press on the stack is not outside the grid";
}

// popUp must not touch the panel's members after the menu returns without first finding out
// whether the panel still exists. The chosen item has to reach the caller all the same.
TEST(DockPanel, MenuWhoseLoopClosesTheBarLeavesNothingBehind) {
    // A menu runs its own loop: an update in it may remove the very bar that popped it up.
    World w;
    Platform::Sim::ScriptedMenuPresenter menus;
    DockPanelServices services = w.services();
    services.menus = &menus;
    w.panel = std::make_unique<DockPanel>(1, "UUID-1", Rect{100, 20, 200, 64}, services);
    w.panel->model().pinned = std::vector<PinnedBarApp>{pinnedApp("a")};
    w.panel->orderFrontRegardless();
    int states = 0;
    w.panel->onPreviewStateChanged = [&] { ++states; };
    // Destroys the panel while its own popUp is still on the call stack.
    menus.onShow = [&](const Platform::MenuSpec&) { w.panel.reset(); };
    Platform::MenuSpec menu;
    menu.items.push_back(Platform::MenuItemSpec::item("Open", 1));
    // Set up before popUp, which does not return until the menu is answered.
    menus.chooseNext("Open");
    const auto chosen = w.panel->popUp(menu, 0);
    // The result is the number given to the chosen item, not its position in the menu.
    EXPECT_EQ(chosen, std::optional<int>(1));
    EXPECT_EQ(w.panel, nullptr);
    EXPECT_EQ(states, 1) << "opening was reported; the gone bar reports nothing more";
}

// On the right edge there is no room beyond the icon, so the menu goes to its left, towards the
// middle of the screen.
TEST(DockPanel, IconMenuOnARightEdgeBarOpensLeftOfTheIcon) {
    World w;
    Platform::Sim::ScriptedMenuPresenter menus;
    DockPanelServices services = w.services();
    services.menus = &menus;
    w.panel = std::make_unique<DockPanel>(1, "UUID-1", Rect{1370, 300, 64, 200}, services);
    DockPanel& p = *w.panel;
    p.model().pinned = std::vector<PinnedBarApp>{pinnedApp("a"), pinnedApp("b")};
    p.setEdge(BarEdge::right);
    p.setFullSize({64, 136});
    p.setFrame({1370, 300, 64, 136});
    bool openWhileShown = false;
    menus.onShow = [&](const Platform::MenuSpec&) { openWhileShown = p.isMenuOpen(); };
    Platform::MenuSpec menu;
    menu.items.push_back(Platform::MenuItemSpec::item("Quit", 7));
    menus.dismissNext();
    p.popUp(menu, 1);
    ASSERT_EQ(menus.shown().size(), 1u);
    const Point c = p.slotCenterOnScreen(1);
    const double s = p.model().iconSize();
    // The menu's right side meets the icon's left side. With a centre at 1400, an icon of 40 and a
    // menu 100 wide, the menu starts at 1400 - 20 - 100 = 1280.
    EXPECT_EQ(menus.shown()[0].topLeft.x, c.x - s / 2 - menus.menuSize(menu).width);
    EXPECT_EQ(menus.shown()[0].topLeft.y, c.y + s / 2) << "its top aligned with the icon's top";
    EXPECT_TRUE(openWhileShown);
    // The mark is cleared after a menu closed without a choice too; left set, the bar would go on
    // acting as if a menu were open.
    EXPECT_FALSE(p.isMenuOpen());
}

// The same danger as in the menu test, but reached through event handling: the hook destroys the
// panel while the panel is still dealing with the press.
TEST(DockPanel, BarClosedByItsOwnMenuHookDuringAPressIsNotTouchedAgain) {
    World w;
    w.makeBar({pinnedApp("a")}, {}, {BarAccessory::trash()});
    int finished = 0;
    w.panel->onPressFinished = [&] { ++finished; };
    // The coordinator's menu runs its own loop, in which an update closes this bar.
    w.panel->onContextMenu = [&](DockPanel&, int, Point) { w.panel.reset(); };
    const Point trash = w.slotCentre(1);
    w.moveTo(trash);
    w.desk->pressButton(Platform::PointerButton::right);
    // The release is given before the loop runs, so it belongs to a bar that its own press has
    // closed.
    w.desk->releaseButton(Platform::PointerButton::right);
    w.loop.runPending();
    EXPECT_EQ(w.panel, nullptr);
    w.moveTo({trash.x + 40, trash.y});
    // Lets any timer the press or the hover had started come due; none of them may reach the
    // destroyed panel.
    w.advance(1.0);
    EXPECT_EQ(finished, 0);
}

// The preview reacts when one of the windows it shows has gone. With the pointer still on the icon
// it is filled again, otherwise it closes.
TEST(DockPanel, PreviewFollowsTheAppsWindows) {
    for (const bool pointerStays : {true, false}) {
        World w;
        DockPanel& p = w.makeBar({pinnedApp("a", 200)});
        w.placeAt(600);
        int asked = 0;
        p.previewContentProvider = [&](DockPanel&, int) {
            ++asked;
            return twoWindows(200);
        };
        w.moveTo(w.slotCentre(0));
        w.advance(0.26);
        ASSERT_EQ(asked, 1);
        p.windowsChanged({10, 11, 12});
        EXPECT_EQ(asked, 1) << "a new window alone refreshes nothing";
        // No time passes after this move, so the 0.3 second delay cannot be what closes the
        // preview; the change of windows does it.
        if (!pointerStays) w.moveTo({300, 400});
        // Window 11, shown on the second card, is no longer there.
        p.windowsChanged({10});
        if (pointerStays) {
            EXPECT_EQ(asked, 2) << "shown again with the windows there are";
            EXPECT_TRUE(p.previewIconIndex());
        } else {
            EXPECT_EQ(p.previewIconIndex(), std::nullopt);
        }
    }
}

// Once one pop-up is open, moving along the bar switches to the next without the quarter second.
// The clock is not advanced after either move, and the preview and the list give way to each
// other.
TEST(DockPanel, WithAPreviewOpenAGroupTileOpensItsListAtOnce) {
    World w;
    PinnedBarApp group = pinnedApp("group:G");
    group.groupID = "G";
    group.members = {pinnedApp("m1"), pinnedApp("m2")};
    DockPanel& p = w.makeBar({pinnedApp("a", 200), group});
    w.placeAt(600);
    p.previewContentProvider = [&](DockPanel&, int) { return twoWindows(200); };
    p.listProvider = [&](DockPanel&, const BarListKind&) {
        return std::optional<ListContent>(
            ListContent{"G", {{"m1", nullptr, false, true}, {"m2", nullptr, false, true}}});
    };
    w.moveTo(w.slotCentre(0));
    w.advance(0.26);
    ASSERT_TRUE(p.previewIconIndex());
    w.moveTo(w.slotCentre(1));
    // The list is identified by the tile's own id, "group:G", not by its groupID "G".
    EXPECT_EQ(p.shownList(), std::optional<BarListKind>(BarListKind::group("group:G")));
    EXPECT_EQ(p.previewIconIndex(), std::nullopt);
    // And back onto the running app while the list is open: its preview at once.
    w.moveTo(w.slotCentre(0));
    EXPECT_EQ(p.previewIconIndex(), std::optional<int>(0));
}

// A member dragged out of its group's list can end in three ways: taken out onto the bar, removed
// when let go far away, or left in the group when dropped back on the list. The list closes and
// the drag reports its end in all three.
TEST(DockPanel, GroupMemberDraggedOutOfItsList) {
    struct Row {
        const char* name;
        double above; // where the member is released, above the bar's top; < 0: over its own list
        bool takenOut;
    };
    for (const Row& row :
         {Row{"onto the bar", -20, true}, Row{"far away", 200, false}, Row{"over its list", -1, false}}) {
        World w;
        PinnedBarApp group = pinnedApp("group:G");
        group.groupID = "G";
        group.members = {pinnedApp("m1"), pinnedApp("m2")};
        DockPanel& p = w.makeBar({group, pinnedApp("b")});
        w.placeAt(600);
        p.listProvider = [&](DockPanel&, const BarListKind&) {
            return std::optional<ListContent>(
                ListContent{"G", {{"m1", nullptr, false, true}, {"m2", nullptr, false, true}}});
        };
        std::vector<std::pair<std::string, int>> takenOut;
        p.onGroupMemberTakenOut = [&](const std::string& id, int at, const std::vector<std::string>&) {
            takenOut.emplace_back(id, at);
            return true;
        };
        std::vector<std::string> removed;
        p.onPinnedRemoved = [&](const std::string& id) {
            removed.push_back(id);
            return true;
        };
        int finished = 0;
        p.onDragFinished = [&] { ++finished; };
        p.showList(BarListKind::group("group:G"));
        ItemListPanel& list = p.listPanel();
        // The middle of the second row, which is "m2"; rows are 32 points high.
        const Point member = PopUpWindow::toScreen(list.window(), list.rows()[1], QPointF(40, 16));
        w.moveTo(member);
        w.press();
        w.moveTo({member.x + 10, member.y + 10});
        ASSERT_TRUE(p.listDragActive()) << row.name;
        Point end = member;
        // Has to be tested before the check for negative values, since -1 is negative as well.
        if (row.above == -1) {
            w.advance(1.0); // long enough for the removal intent to arm, were it to
        } else if (row.above < 0) {
            // Works out to 5 points above the bar's top, since -20 + 25 = 5. That is within the 12
            // points that still count as the bar, so waiting there arms no removal.
            end = {w.slotCentre(1).x + 30, p.frame().maxY() + row.above + 25};
        } else {
            end = {member.x + 300, member.y + row.above};
        }
        w.moveTo(end);
        // Past the 0.6 seconds after which a removal arms, so a row that must not remove anything
        // is put to the test as well.
        w.advance(0.7);
        w.release();
        EXPECT_EQ(!takenOut.empty(), row.takenOut) << row.name;
        if (row.takenOut) {
            EXPECT_EQ(takenOut[0].first, "m2") << row.name;
        }
        // Only the far drop may report a removal. Taking a member out goes through
        // onGroupMemberTakenOut instead, so the owner can tell a move to the bar from a deletion.
        EXPECT_EQ(removed.empty(), std::string(row.name) != "far away") << row.name;
        EXPECT_FALSE(p.shownList()) << row.name;
        EXPECT_EQ(finished, 1) << row.name;
    }
}

// The notice comes from the workspace, not from the pointer, so the list has to close without any
// press or move.
TEST(DockPanel, DesktopSwitchClosesTheOpenList) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")}, {}, {BarAccessory::folder("/data")});
    p.listProvider = [&](DockPanel&, const BarListKind&) {
        return std::optional<ListContent>(ListContent{});
    };
    p.showList(BarListKind::folder("/data"));
    ASSERT_TRUE(p.shownList());
    w.desk->workspace().notificationCenter().post(Platform::Workspace::activeSpaceDidChange);
    w.loop.runPending();
    EXPECT_FALSE(p.shownList());
}

// The tip's timer outlives the icon it was started for, so the panel has to check again when the
// timer fires.
TEST(DockPanel, TrashThatLeftTheBarBeforeItsTipShowsGetsNoTip) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a")}, {}, {BarAccessory::trash()});
    w.moveTo(w.slotCentre(1));
    w.advance(0.1);
    p.model().accessories = std::vector<BarAccessory>{};
    // The total is now 0.3 seconds, past the 0.25 at which the tip would have shown.
    w.advance(0.2);
    EXPECT_FALSE(w.notice->isShown());
}

// The counterpart of the right press during a drag. Putting back the order remembered at the press
// would throw away "c", which arrived while the button was down.
TEST(DockPanel, CancelledPressKeepsAnUpdateThatCameMeanwhile) {
    // A press that never became a drag changed nothing, so cancelling it puts nothing back.
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b")});
    w.moveTo(w.slotCentre(0));
    w.press();
    p.model().pinned = std::vector<PinnedBarApp>{pinnedApp("a"), pinnedApp("b"), pinnedApp("c")};
    w.desk->pressButton(Platform::PointerButton::right);
    w.loop.runPending();
    EXPECT_EQ(ids(p.model().pinned()), (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace DockPanelTestFile
