// The pinned-icon drag as the bar panel runs it.
#include "BarPanelWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PinnedDragSessionTestFile {

using namespace BarTest;

// The two rows stand 1 pt either side of the limit: at 11 pt above the bar the moved order b, c, a
// holds, at 13 pt the list is back to a, b, c.
TEST(PinnedDragSession, TargetHoldsTwelvePointsOutsideTheBarAndIsLostBeyond) {
    struct Row {
        double above;
        std::vector<std::string> live;
    };
    for (const Row& row : {Row{11, {"b", "c", "a"}}, Row{13, {"a", "b", "c"}}}) {
        World w;
        DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b"), pinnedApp("c")});
        const double s = p.model().iconSize();
        const Point a = w.slotCentre(0);
        w.moveTo(a);
        w.press();
        // Just over 0.3 of an icon past the centre of c, far enough for a to land behind it; with
        // a 48 pt icon that would be 15.4 pt.
        const double x = w.slotCentre(2).x + 0.3 * s + 1;
        // Reach the target inside the bar first, so that the move upwards tests whether it is
        // kept.
        w.moveTo({x, a.y});
        w.moveTo({x, p.frame().maxY() + row.above});
        EXPECT_EQ(ids(p.model().pinned()), row.live) << row.above << " pt above";
        w.release();
    }
}

TEST(PinnedDragSession, ListChangedBetweenPressAndDragIsTakenAtTheDragStart) {
    // The coordinator's update between the press and the first move must not be undone by the drag.
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b")});
    std::vector<std::vector<std::string>> stored;
    p.onPinnedReordered = [&](const std::vector<std::string>& order) { stored.push_back(order); };
    const Point a = w.slotCentre(0);
    w.moveTo(a);
    w.press();
    // The list changes while the button is down: a moves from slot 0 to slot 1 and b to slot 2,
    // which is why the drop below aims at slot 2.
    p.model().pinned = std::vector<PinnedBarApp>{pinnedApp("new"), pinnedApp("a"), pinnedApp("b")};
    w.fit();
    const double s = p.model().iconSize();
    w.moveTo({a.x + 6, a.y});
    w.moveTo({w.slotCentre(2).x + 0.3 * s + 1, a.y});
    w.release();
    ASSERT_EQ(stored.size(), 1u);
    // A drag working from the list at the press would store b, a and lose the new icon.
    EXPECT_EQ(stored[0], (std::vector<std::string>{"new", "b", "a"}));
}

TEST(PinnedDragSession, GroupItemMovesButIsNeverRemovedOrGrouped) {
    World w;
    PinnedBarApp group = pinnedApp("group:G1");
    group.groupID = "G1";
    group.members = {pinnedApp("m1"), pinnedApp("m2")};
    DockPanel& p = w.makeBar({group, pinnedApp("b")});
    int removed = 0, grouped = 0;
    // Both hooks count the call and accept it, so a wrong removal or grouping would show in the
    // counts.
    p.onPinnedRemoved = [&](const std::string&) { return ++removed, true; };
    p.onPinnedGrouped = [&](const std::string&, const std::string&) { return ++grouped, true; };
    const Point g = w.slotCentre(0);
    w.moveTo(g);
    w.press();
    w.moveTo({g.x, p.frame().maxY() + 80});
    EXPECT_EQ(p.removeState(), DragRemoveState::none);
    w.moveTo(w.slotCentre(1));
    // Rests on b for 0.6 s, so a group target that needs the pointer to dwell would have time to
    // appear.
    w.advance(0.6);
    EXPECT_EQ(p.model().groupTargetID(), std::nullopt);
    w.release();
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(grouped, 0);
}

TEST(PinnedDragSession, OverTheTrashTheLabelSaysRemoveFromBarAndTheTrashLightsUp) {
    World w;
    DockPanel& p = w.makeBar({pinnedApp("a"), pinnedApp("b")}, {}, {BarAccessory::trash()});
    std::vector<std::string> removed;
    p.onPinnedRemoved = [&](const std::string& id) {
        removed.push_back(id);
        return true;
    };
    const Point a = w.slotCentre(0);
    w.moveTo(a);
    w.press();
    w.moveTo({a.x, a.y + 20});
    // The trash follows the two pinned icons, so it is slot 2, the same index `dropSlot()` reports
    // until the release clears it.
    w.moveTo(w.slotCentre(2));
    EXPECT_EQ(p.removeState(), DragRemoveState::trash);
    EXPECT_EQ(p.model().dropSlot(), std::optional<int>(2));
    w.release();
    EXPECT_EQ(removed, std::vector<std::string>{"a"});
    EXPECT_EQ(p.model().dropSlot(), std::nullopt);
}

} // namespace PinnedDragSessionTestFile
