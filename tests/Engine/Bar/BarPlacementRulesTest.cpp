/*
 * Checks the rules that decide where a bar stands: its default position, the snap position nearest
 * to a dragged or stored place, and the frames of all twelve positions with or without the Dock.
 * Further rules read a reported move as the program's own, the person's or someone else's, and
 * keep one end of the bar still while it changes size. The last limits how often a frame is put
 * back against a window manager that insists. All but this last are plain functions of their
 * arguments; it counts its tries and so depends on the order of calls.
 */
#include <gtest/gtest.h>

#include "Engine/Bar/BarPlacementRules.h"
#include "Engine/Bar/BarSnapMath.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarPlacementRulesTestFile {

namespace {
// A 1440 × 900 display with a 25 pt menu bar; a bar of two pinned items at 32 pt, 258 × 48 laid along
// the bottom edge.
const Rect screenFrame{0, 0, 1440, 900};
const Rect visible{0, 0, 1440, 875};
// The size as laid along the bottom or top; on the left and right the two sides are swapped,
// giving 48 × 258.
const Size bar{258, 48};
constexpr SnapPosition bottomStart{BarEdge::bottom, BarSpot::start};
constexpr SnapPosition bottomMiddle{BarEdge::bottom, BarSpot::middle};
} // namespace

TEST(BarPlacementRules, DefaultPositionIsBesideABottomDockOnItsOwnDisplayOnly) {
    struct Row {
        const char* what;
        std::optional<SnapPosition> fallback;
        std::optional<uint32_t> dockDisplay;
        std::string orientation;
        SnapPosition want;
    };
    const SnapPosition topEnd{BarEdge::top, BarSpot::end};
    // The display asked about is number 1 in each row. A fallback is taken before the Dock is
    // considered at all. Without one, the start position needs the Dock on this same display and
    // at the bottom, and an orientation that could not be read counts as bottom.
    const Row rows[] = {
        {"the Dock's display, Dock at the bottom", std::nullopt, 1, "bottom", bottomStart},
        {"the Dock's display, no orientation read", std::nullopt, 1, "", bottomStart},
        {"the Dock's display, Dock at the left", std::nullopt, 1, "left", bottomMiddle},
        {"the Dock's display, Dock at the right", std::nullopt, 1, "right", bottomMiddle},
        {"another display", std::nullopt, 2, "bottom", bottomMiddle},
        {"no Dock display known", std::nullopt, std::nullopt, "bottom", bottomMiddle},
        {"a fallback wins on the Dock's display", topEnd, 1, "bottom", topEnd},
        {"a fallback wins elsewhere", topEnd, 2, "left", topEnd},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(BarPlacementRules::defaultPosition(1, r.fallback, r.dockDisplay, r.orientation), r.want);
    }
}

TEST(BarPlacementRules, NearestSnapIndexFollowsTheBarsCentreAndTiesGoToTheEarlierPosition) {
    struct Row {
        const char* what;
        Rect now;
        std::size_t want;
    };
    // The result is an index into the list of snap positions: 0 is the bottom left, 1 the bottom
    // middle, 5 the top right, 7 the middle of the left side and 11 the low end of the right. In
    // the last row the bar's centre is (591 + 129, 413.5 + 24) = (720, 437.5), half way up the 875
    // pt area, so the bottom and top middles are equally far and the lower index wins.
    const Row rows[] = {
        {"near the top right corner", {1100, 790, 258, 48}, 5},
        {"on the bottom left corner", {0, 0, 258, 48}, 0},
        {"just right of the bottom middle", {620, 40, 258, 48}, 1},
        {"upright along the left edge, half way up", {20, 300, 48, 258}, 7},
        {"upright at the right edge, low", {1380, 20, 48, 258}, 11},
        // Level with both middles of the top and bottom: the bottom's comes first.
        {"the very middle of the screen", {591, 413.5, 258, 48}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(BarPlacementRules::nearestSnapIndex(r.now, bar, visible), r.want);
    }
}

TEST(BarPlacementRules, AnOldOriginTurnsIntoTheNearestSnapPosition) {
    struct Row {
        const char* what;
        Point origin;
        SnapPosition want;
    };
    // An origin carries no size, so the bar's length along the bottom is used to find a centre.
    // The origin (0, 420) gives (129, 444), which is nearest to the middle of the left side.
    const Row rows[] = {
        {"the bottom left corner", {0, 0}, bottomStart},
        {"a little right of the bottom middle", {640, 30}, bottomMiddle},
        {"high on the right", {1170, 800}, {BarEdge::top, BarSpot::end}},
        {"half way up the left side", {0, 420}, {BarEdge::left, BarSpot::middle}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(BarPlacementRules::legacySnap(r.origin, bar, screenFrame, visible), r.want);
    }
}

TEST(BarPlacementRules, SnapFramesStandBesideTheDockAndUprightOnTheSides) {
    // The Dock reserves 70 pt at the bottom; a bottom bar clear of it steps down level with it.
    const Rect docked{0, 70, 1440, 805};
    // The Dock spans x from 420 to 1020. The first bottom bar ends at 12 + 258 = 270, clear of it,
    // and may step down from 70 + 12 = 82 to 12. The middle one spans 591 to 849 and would land on
    // the Dock.
    const DockPlacement dock{{420, 4, 600, 62}, BarEdge::bottom};
    const auto without = BarPlacementRules::snapFrames(bar, screenFrame, docked, std::nullopt);
    const auto beside = BarPlacementRules::snapFrames(bar, screenFrame, docked, dock);
    ASSERT_EQ(without.size(), 12u);
    ASSERT_EQ(beside.size(), 12u);
    EXPECT_EQ(without[0], (Rect{12, 82, 258, 48}));
    EXPECT_EQ(beside[0], (Rect{12, 12, 258, 48}));
    EXPECT_EQ(beside[1], without[1]) << "the bottom middle would touch the Dock: it stays above it";
    EXPECT_EQ(beside[5], without[5]) << "the top is never beside the Dock";
    // Side bars count from the top: 875 - 12 - 258 = 605. The last right-hand one stops at 70 + 12
    // = 82, as the Dock strip stays reserved on the sides even with the Dock's frame known.
    EXPECT_EQ(beside[6], (Rect{12, 605, 48, 258})) << "upright on the left";
    EXPECT_EQ(beside[11], (Rect{1380, 82, 48, 258}));
}

TEST(BarPlacementRules, AMoveReportIsReadAsOursThePersonsOrSomeoneElses) {
    using R = BarPlacementRules::MoveReport;
    const Rect set{100, 12, 258, 48};
    const Rect elsewhere{300, 12, 258, 48};
    struct Row {
        const char* what;
        Rect frame;
        bool byPointer;
        int slides;
        bool movedByPerson;
        R want;
    };
    // The order of the questions matters. A frame equal to the one set last is ours even with the
    // pointer down; next, the pointer makes it the person's even during a slide; then a running
    // slide or an unsettled move waits. What remains is put back. The size counts as well, so the
    // last row is not ours although its origin matches.
    const Row rows[] = {
        {"the frame set last", set, false, 0, false, R::ours},
        {"the frame set last, pointer down", set, true, 0, false, R::ours},
        {"the person's gesture", elsewhere, true, 0, false, R::byPerson},
        {"the person's gesture during a slide of ours", elsewhere, true, 1, false, R::byPerson},
        {"a slide of ours in flight", elsewhere, false, 2, false, R::waits},
        {"a bar let go of, not settled yet", elsewhere, false, 0, true, R::waits},
        {"the window manager", elsewhere, false, 0, false, R::putBack},
        {"the window manager, another size", {100, 12, 458, 48}, false, 0, false, R::putBack},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(BarPlacementRules::readMove(r.frame, set, r.byPointer, r.slides, r.movedByPerson), r.want);
    }
}

TEST(BarPlacementRules, DuringAnOpenDragTheBarKeepsItsStartStillInsideTheScreen) {
    const Rect F{0, 0, 1440, 900};
    struct Row {
        const char* what;
        BarEdge edge;
        Rect old, now;
        Rect want;
    };
    // With y growing upwards, keeping the top still means moving the origin: on the left side the
    // top is 400 + 258 = 658, so the grown bar starts at 658 - 322 = 336. Past the right edge it
    // is pushed back to 1440 - 322 = 1118. When the bar is taller than the screen both ends cannot
    // fit, and the top wins: 900 - 1000 = -100.
    const Row rows[] = {
        {"bottom, grown: the left end stays",
         BarEdge::bottom,
         {100, 12, 258, 48},
         {50, 12, 322, 48},
         {100, 12, 322, 48}},
        {"bottom, grown past the right edge: pushed back",
         BarEdge::bottom,
         {1150, 12, 258, 48},
         {1100, 12, 322, 48},
         {1118, 12, 322, 48}},
        {"top, shrunk: the left end stays",
         BarEdge::top,
         {300, 840, 322, 48},
         {332, 840, 258, 48},
         {300, 840, 258, 48}},
        {"left, grown: the top stays",
         BarEdge::left,
         {12, 400, 48, 258},
         {12, 368, 48, 322},
         {12, 336, 48, 322}},
        {"right, grown past the bottom: pushed back up",
         BarEdge::right,
         {1380, 20, 48, 258},
         {1380, -20, 48, 322},
         {1380, 0, 48, 322}},
        {"a bar taller than the screen keeps its top at the top",
         BarEdge::left,
         {12, 0, 48, 800},
         {12, 0, 48, 1000},
         {12, -100, 48, 1000}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(BarPlacementRules::anchoredDuringOpenDrag(r.edge, r.old, r.now, F), r.want);
    }
}

// The origin is the lower left corner, so a change in height has to move it: the top at 200 + 258
// = 458 gives 458 - 322 = 136, and shrinking from 322 to 258 raises it to 264. A change in width
// leaves it alone.
TEST(BarPlacementRules, AHeldBarGrowsFromItsTopLeftCorner) {
    EXPECT_EQ(BarPlacementRules::grownFromTopLeft({100, 200, 258, 48}, {322, 48}), (Rect{100, 200, 322, 48}));
    EXPECT_EQ(BarPlacementRules::grownFromTopLeft({100, 200, 48, 258}, {48, 322}), (Rect{100, 136, 48, 322}));
    EXPECT_EQ(BarPlacementRules::grownFromTopLeft({100, 200, 48, 322}, {48, 258}), (Rect{100, 264, 48, 258}));
}

TEST(BarPutBack, AnInsistingWindowManagerIsLeftAloneUntilSomethingChanges) {
    const Rect ours{100, 12, 258, 48}, theirs{300, 12, 258, 48}, other{500, 12, 258, 48},
        next{100, 80, 258, 48};
    struct Step {
        const char* what;
        Rect refused, target;
        bool want;
    };
    // Three tries are allowed for one pair of refused frame and target. A change in either starts
    // the count again, which the sixth step shows for the refused frame and the last for the
    // target.
    const Step steps[] = {
        {"first try", theirs, ours, true},
        {"second try", theirs, ours, true},
        {"third try", theirs, ours, true},
        {"the same frame a fourth time: left alone", theirs, ours, false},
        {"and after", theirs, ours, false},
        {"another frame from the window manager: tried again", other, ours, true},
        {"the same", other, ours, true},
        {"the same", other, ours, true},
        {"the same, given up", other, ours, false},
        {"the program set a new frame: defended again", other, next, true},
    };
    // One rule object serves all the steps, since the count it keeps between calls is what is
    // being tested.
    BarPutBack rule;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(rule.shouldPutBack(s.refused, s.target), s.want);
    }
}

} // namespace BarPlacementRulesTestFile
