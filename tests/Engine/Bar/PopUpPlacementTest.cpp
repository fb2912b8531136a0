#include <gtest/gtest.h>

#include "Engine/Bar/PopUpPlacement.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PopUpPlacementTestFile {

TEST(PopUpPlacement, InnerSideOtherSideAndClamp) {
    const Rect visible{0, 0, 1000, 775};
    struct Row {
        const char* name;
        Size popUp;
        Point anchor;
        BarEdge edge;
        Rect bar;
        Rect want;
    };
    const Row rows[] = {
        {"bottom bar: above it",
         {200, 100},
         {300, 44},
         BarEdge::bottom,
         {100, 12, 400, 64},
         {200, 82, 200, 100}},
        {"bottom bar: too tall goes below, then clamped",
         {200, 720},
         {300, 44},
         BarEdge::bottom,
         {100, 12, 400, 64},
         {200, 0, 200, 720}},
        {"bottom bar: wider than the screen starts at its left edge",
         {1200, 100},
         {300, 44},
         BarEdge::bottom,
         {100, 12, 400, 64},
         {0, 82, 1200, 100}},
        {"bottom bar: near the right end is pulled in",
         {200, 100},
         {950, 44},
         BarEdge::bottom,
         {600, 12, 388, 64},
         {800, 82, 200, 100}},
        {"top bar: below it",
         {200, 100},
         {300, 731},
         BarEdge::top,
         {100, 699, 400, 64},
         {200, 593, 200, 100}},
        {"top bar: too tall goes above, then clamped",
         {200, 700},
         {300, 731},
         BarEdge::top,
         {100, 699, 400, 64},
         {200, 75, 200, 700}},
        {"left bar: right of it",
         {200, 100},
         {44, 400},
         BarEdge::left,
         {12, 200, 64, 400},
         {82, 350, 200, 100}},
        {"left bar: too wide goes left, then clamped",
         {950, 100},
         {44, 400},
         BarEdge::left,
         {12, 200, 64, 400},
         {0, 350, 950, 100}},
        {"right bar: left of it",
         {200, 100},
         {956, 400},
         BarEdge::right,
         {924, 200, 64, 400},
         {718, 350, 200, 100}},
        {"right bar: too wide goes right, then clamped",
         {950, 100},
         {956, 400},
         BarEdge::right,
         {924, 200, 64, 400},
         {50, 350, 950, 100}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PopUpPlacement::frame(r.popUp, r.anchor, r.edge, r.bar, visible), r.want) << r.name;
}

// The sample bars' label: 4 pt off the bar, never to the outer side, kept within the bounds.
TEST(PopUpPlacement, LabelBesideASampleBar) {
    const Rect bounds{0, 0, 1000, 775};
    const Size label{78, 18};
    const auto at = [&](BarEdge edge, const Rect& bar) {
        return PopUpPlacement::frame(label, {bar.midX(), bar.midY()}, edge, bar, bounds, 4, false);
    };
    EXPECT_EQ(at(BarEdge::bottom, {100, 12, 400, 64}), (Rect{261, 80, 78, 18}));
    EXPECT_EQ(at(BarEdge::top, {100, 699, 400, 64}), (Rect{261, 677, 78, 18}));
    EXPECT_EQ(at(BarEdge::right, {924, 200, 64, 400}), (Rect{842, 391, 78, 18}));
    EXPECT_EQ(at(BarEdge::left, {12, 200, 64, 400}), (Rect{80, 391, 78, 18}));
    // A bottom bar reaching the top of the bounds: the label stays inside them, over the bar.
    EXPECT_EQ(at(BarEdge::bottom, {100, 700, 400, 70}), (Rect{261, 757, 78, 18}));
}

} // namespace PopUpPlacementTestFile
