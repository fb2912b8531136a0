/*
 * Checks the geometry of a bar hidden at a screen edge, with y growing upwards. The usable area is
 * worked out first, then the panel is shrunk to a strip inside it and the content is shifted so
 * that the right part of the bar shows there. A separate rule decides when the pointer counts as
 * being at the edge that brings the bar back.
 */
#include <gtest/gtest.h>

#include "Engine/Bar/BarHideLayout.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarHideLayoutTestFile {

namespace {
const Rect screen{0, 0, 1000, 800};
const Rect visible{0, 70, 1000, 705}; // menu bar 25 pt, Dock 70 pt
} // namespace

// The top comes from the visible area, 70 + 705 = 775, and the bottom from the screen, 0.
TEST(BarHideLayout, UsableAreaKeepsTheDockStripButNotTheMenuBar) {
    EXPECT_EQ(BarHideLayout::usableArea(screen, visible), (Rect{0, 0, 1000, 775}));
}

TEST(BarHideLayout, HiddenBarKeepsItsStripInsideTheUsableArea) {
    const Rect s = BarHideLayout::usableArea(screen, visible);
    struct Row {
        const char* name;
        BarEdge edge;
        Rect shown;
        bool leaveStrip;
        BarPanelLayout want;
    };
    // A 64 pt bar with a 24 pt strip at the bottom gets the content offset 24 - 64 = -40, which
    // leaves its upper part in view. At the top the panel starts at 775 - 24 = 751 and the offset
    // stays 0, since the bar's lower part is the one to show; left and right mirror this in x.
    const Row rows[] = {
        {"bottom, strip 24", BarEdge::bottom, {100, 82, 300, 64}, true, {{100, 0, 300, 24}, {0, -40}}},
        {"bottom, strip 1", BarEdge::bottom, {100, 82, 300, 64}, false, {{100, 0, 300, 1}, {0, -63}}},
        {"top hides under the menu bar",
         BarEdge::top,
         {100, 699, 300, 64},
         true,
         {{100, 751, 300, 24}, {0, 0}}},
        {"left", BarEdge::left, {12, 200, 64, 300}, true, {{0, 200, 24, 300}, {-40, 0}}},
        {"right", BarEdge::right, {924, 200, 64, 300}, false, {{999, 200, 1, 300}, {0, 0}}},
        {"thinner than the strip stays whole",
         BarEdge::bottom,
         {100, 82, 300, 20},
         true,
         {{100, 0, 300, 20}, {0, 0}}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarHideLayout::layout(r.edge, r.shown, s, BarHideLayout::stripWidth(r.leaveStrip), true),
                  r.want)
            << r.name;
    // With the last argument false the bar is not hidden, so its frame comes back unchanged.
    EXPECT_EQ(BarHideLayout::layout(BarEdge::bottom, {100, 82, 300, 64}, s, 24, false),
              (BarPanelLayout{{100, 82, 300, 64}, {0, 0}}));
}

// The bar starts at x = 2000, past the area's right edge at 1000, so nothing is left of the panel.
// Its origin still carries the shift of 24 - 64 = -40, but the size and the content offset are
// zero.
TEST(BarHideLayout, BarOffTheUsableAreaGetsAnEmptyPanel) {
    const Rect s = BarHideLayout::usableArea(screen, visible);
    const auto layout = BarHideLayout::layout(BarEdge::bottom, {2000, 82, 300, 64}, s, 24, true);
    EXPECT_EQ(layout.panelFrame, (Rect{2000, -40, 0, 0}));
    EXPECT_EQ(layout.contentOffset, (Point{0, 0}));
}

TEST(BarHideLayout, PointerAtEdge) {
    const Rect shown{100, 12, 300, 64};
    struct Row {
        const char* name;
        Point p;
        bool shared;
        bool want;
    };
    // The bar spans x from 100 to 400, and 2 pt is the last distance that counts. A point beyond
    // the edge counts on a lone screen but belongs to the neighbour on a shared edge.
    const Row rows[] = {
        {"on the edge within the span", {200, 0}, false, true},
        {"2 pt above the edge", {200, 2}, false, true},
        {"3 pt above the edge", {200, 3}, false, false},
        {"past the bar's end", {401, 0}, false, false},
        {"just below the edge on a lone screen", {200, -1}, false, true},
        {"just below the edge, on the neighbour", {200, -1}, true, false},
        {"on the shared edge, this side", {200, 0}, true, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarHideLayout::pointerAtEdge(BarEdge::bottom, r.p, screen, shown, r.shared), r.want)
            << r.name;
    EXPECT_TRUE(BarHideLayout::pointerAtEdge(BarEdge::right, {999, 300}, screen, {924, 200, 64, 300}, true));
    EXPECT_FALSE(
        BarHideLayout::pointerAtEdge(BarEdge::right, {1000, 300}, screen, {924, 200, 64, 300}, true));
}

} // namespace BarHideLayoutTestFile
