#include <gtest/gtest.h>

#include "Engine/Bar/DragGhostMath.h"
#include "Engine/Bar/DragRemoveRule.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DragGhostMathTestFile {

TEST(DragGhostMath, ScreenContainingPoint) {
    const std::vector<Rect> screens{{0, 0, 1000, 800}, {1000, 0, 800, 600}};
    EXPECT_EQ(DragGhostMath::screen({1200, 100}, screens), screens[1]);
    EXPECT_EQ(DragGhostMath::screen({5000, 100}, screens), screens[0]);
    EXPECT_EQ(DragGhostMath::screen({5, 5}, {}), std::nullopt);
}

TEST(DragGhostMath, LabelBesideTheIcon) {
    const std::vector<Rect> screens{{0, 0, 1000, 800}};
    // Right of a 48 pt icon, centred on it.
    EXPECT_EQ(DragGhostMath::labelFrame({500, 400}, 48, 60, screens), (Rect{532, 389, 80, 22}));
    // Too close to the right edge: to the left instead.
    EXPECT_EQ(DragGhostMath::labelFrame({950, 400}, 48, 60, screens), (Rect{838, 389, 80, 22}));
    // Width capped at 170; clamped to the bottom.
    EXPECT_EQ(DragGhostMath::labelFrame({100, 5}, 48, 400, screens), (Rect{132, 0, 170, 22}));
    // No screens: unconstrained.
    EXPECT_EQ(DragGhostMath::labelFrame({-5000, 5}, 48, 60, {}), (Rect{-4968, -6, 80, 22}));
}

TEST(DragRemoveRule, DistanceOutsideARectangle) {
    const Rect r{0, 0, 100, 50};
    EXPECT_EQ(DragRemoveRule::distance({50, 25}, r), 0);
    EXPECT_EQ(DragRemoveRule::distance({100, 50}, r), 0);
    EXPECT_EQ(DragRemoveRule::distance({50, 62}, r), 12);
    EXPECT_EQ(DragRemoveRule::distance({-3, -4}, r), 5);
    EXPECT_EQ(DragRemoveRule::distance({103, 54}, r), 5);
}

} // namespace DragGhostMathTestFile
