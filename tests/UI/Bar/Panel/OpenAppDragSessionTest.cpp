// The open-app drag as the bar panel runs it, from the press to the release.
#include "BarPanelWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace OpenAppDragSessionTestFile {

using namespace BarTest;

namespace {
// A bar with the given pinned apps and the open apps x, y and z, whose hooks record what the panel
// reports. Both the reorder and the pin hook return `answer`, so a test refuses a drop by clearing
// it before the release. The hooks capture `this`, so the fixture must stay where it was built.
// `w` is declared before `p` because the constructor gets the bar from it.
struct OpenDragBar {
    World w;
    std::vector<std::vector<std::string>> reorders;
    std::vector<std::pair<std::string, int>> pins;
    bool answer = true;
    int layoutChanges = 0, finished = 0, clicks = 0;
    DockPanel& p;
    explicit OpenDragBar(std::vector<PinnedBarApp> pinned)
        : p(w.makeBar(std::move(pinned), {openApp(300, "x"), openApp(301, "y"), openApp(302, "z")})) {
        p.onOpenAppsReordered = [this](const std::vector<std::string>& ids) {
            reorders.push_back(ids);
            return answer;
        };
        p.onOpenAppPinned = [this](const BarApp& app, int at, const std::vector<std::string>&) {
            pins.emplace_back(*app.bundleID, at);
            return answer;
        };
        p.onDragLayoutChanged = [this] { ++layoutChanges; };
        p.onDragFinished = [this] { ++finished; };
        p.onIconClick = [this](int) { ++clicks; };
    }
    // Reads the order from the model rather than from the hooks, so it also shows the list in the
    // middle of a drag.
    std::vector<std::string> openIDs() {
        std::vector<std::string> out;
        for (const auto& a : p.model().apps())
            out.push_back(*a.bundleID);
        return out;
    }
};
} // namespace

// With a in slot 0, slot 1 holds x. A move of 4 pt still ends as a click; 5 pt starts the drag,
// and its release must leave the click count at 1.
TEST(OpenAppDragSession, FourPointsIsAClickFivePointsStartsTheDrag) {
    OpenDragBar b({pinnedApp("a")});
    const Point x = b.w.slotCentre(1);
    b.w.moveTo(x);
    b.w.press();
    b.w.moveTo({x.x + 4, x.y});
    EXPECT_FALSE(b.p.openDragStarted());
    b.w.release();
    EXPECT_EQ(b.clicks, 1);
    b.w.moveTo(x);
    b.w.press();
    b.w.moveTo({x.x + 5, x.y});
    EXPECT_TRUE(b.p.openDragStarted());
    EXPECT_TRUE(b.p.model().anchorsToStart());
    b.w.release();
    EXPECT_EQ(b.clicks, 1);
    EXPECT_TRUE(b.reorders.empty()) << "back on its own place: no hook";
    EXPECT_FALSE(b.p.model().anchorsToStart());
}

// The slots are a, x, y, z. Dropping x 10 pt past the centre of slot 3 puts it behind z, which
// gives y, z, x.
TEST(OpenAppDragSession, DroppingFurtherAlongReordersTheOpenApps) {
    OpenDragBar b({pinnedApp("a")});
    const Point x = b.w.slotCentre(1);
    b.w.drag(x, {b.w.slotCentre(3).x + 10, x.y});
    EXPECT_EQ(b.reorders, (std::vector<std::vector<std::string>>{{"y", "z", "x"}}));
    EXPECT_EQ(b.openIDs(), (std::vector<std::string>{"y", "z", "x"}));
    EXPECT_EQ(b.layoutChanges, 2) << "once when the drag starts, once at its end";
    EXPECT_EQ(b.finished, 1);
}

// The reorder hook is asked once and says no, so the model must go back to x, y, z with the pinned
// list unchanged.
TEST(OpenAppDragSession, RefusedReorderPutsBothListsBack) {
    OpenDragBar b({pinnedApp("a")});
    b.answer = false;
    const Point x = b.w.slotCentre(1);
    b.w.drag(x, {b.w.slotCentre(3).x + 10, x.y});
    EXPECT_EQ(b.reorders.size(), 1u);
    EXPECT_EQ(b.openIDs(), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(ids(b.p.model().pinned()), std::vector<std::string>{"a"});
}

// Two pinned apps come first, so y sits in slot 3, between x and z. While it is held over the
// pinned area it leaves the open list and stands in the pinned one.
TEST(OpenAppDragSession, DraggedIntoThePinnedAreaItShowsAPlaceholderAndPinsOnRelease) {
    OpenDragBar b({pinnedApp("a"), pinnedApp("b")});
    const Point y = b.w.slotCentre(3);
    b.w.moveTo(y);
    b.w.press();
    // This first move of 20 pt is past the 5 pt start distance, so the drag is already running
    // when the pointer reaches the pinned area.
    b.w.moveTo({y.x - 20, y.y});
    b.w.moveTo({b.p.frame().x + 10, y.y}); // before the first pinned icon's centre
    EXPECT_EQ(ids(b.p.model().pinned()), (std::vector<std::string>{"y", "a", "b"}));
    EXPECT_TRUE(b.p.model().pinned()[0].showsDot);
    EXPECT_EQ(b.openIDs(), (std::vector<std::string>{"x", "z"}));
    b.w.release();
    // The hook gets index 0 because y was let go before a, the same place the placeholder had.
    EXPECT_EQ(b.pins, (std::vector<std::pair<std::string, int>>{{"y", 0}}));
}

TEST(OpenAppDragSession, EmptyPinnedAreaOffersItsDropSpotAtOnce) {
    OpenDragBar b({});
    const Point x = b.w.slotCentre(0); // no pinned area yet: the first open app is slot 0
    b.w.moveTo(x);
    b.w.press();
    b.w.moveTo({x.x + 6, x.y});
    EXPECT_TRUE(b.p.model().showsPinnedDropSpot());
    // The drop spot is in the model by now, so the bar is fitted before its frame is read for the
    // next move.
    b.w.fit();
    b.w.moveTo({b.p.frame().x + 8, x.y}); // more than 12 pt from the press, over the drop spot
    b.w.release();
    EXPECT_EQ(b.pins, (std::vector<std::pair<std::string, int>>{{"x", 0}}));
    EXPECT_FALSE(b.p.model().showsPinnedDropSpot());
}

// The drop point is the one that would pin an allowed app. With `canPinApp` answering no, the pin
// hook is never called and both lists end as they began.
TEST(OpenAppDragSession, RejectedAppReturnsHomeWithoutPinning) {
    OpenDragBar b({pinnedApp("a")});
    b.p.canPinApp = [](const BarApp&) { return false; };
    const Point x = b.w.slotCentre(1);
    b.w.drag(x, {b.p.frame().x + 10, x.y});
    EXPECT_TRUE(b.pins.empty());
    EXPECT_EQ(ids(b.p.model().pinned()), std::vector<std::string>{"a"});
    EXPECT_EQ(b.openIDs(), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(OpenAppDragSession, LayoutHookAtTheStartAlreadySeesAStartedDrag) {
    // The coordinator anchors a growing bar only while the drag has started; it must see it so.
    OpenDragBar b({pinnedApp("a")});
    std::vector<bool> seen;
    // Replaces the fixture's counting hook. The check below comes before the release, so the
    // layout change at the drag's end is not in the list yet.
    b.p.onDragLayoutChanged = [&] { seen.push_back(b.p.openDragStarted()); };
    const Point x = b.w.slotCentre(1);
    b.w.moveTo(x);
    b.w.press();
    b.w.moveTo({x.x + 8, x.y});
    EXPECT_EQ(seen, std::vector<bool>{true});
    b.w.release();
}

// The release is 40 pt above the bar's top edge, so the 30 pt moved along the bar must not count
// as a reorder.
TEST(OpenAppDragSession, ReleasedFarOffTheBarEverythingReturnsHome) {
    OpenDragBar b({pinnedApp("a")});
    const Point x = b.w.slotCentre(1);
    b.w.drag(x, {x.x + 30, b.p.frame().maxY() + 40});
    EXPECT_TRUE(b.reorders.empty());
    EXPECT_TRUE(b.pins.empty());
    EXPECT_EQ(b.openIDs(), (std::vector<std::string>{"x", "y", "z"}));
}

} // namespace OpenAppDragSessionTestFile
