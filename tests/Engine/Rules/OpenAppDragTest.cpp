/*
 * Checks the geometry and the preview of dragging an open app's icon along the bar: where the
 * boundary lies, and which icons are shown in which order for a given drop target.
 */
#include "Engine/Rules/OpenAppDrag.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace OpenAppDragTestFile {

using OpenAppDrag::Shown;
using OpenAppDrag::Target;

// The expected values follow 8 + n * (size + 8) - 6.5, where n is the second argument but at least
// 1, plus 5 once the third or fourth argument is above zero. For 48, 3, 0, 2 that is 8 + 168 + 5 -
// 6.5 = 174.5.
TEST(OpenAppDrag, Boundary) {
    EXPECT_DOUBLE_EQ(OpenAppDrag::boundary(48, 0, 0, 0), 57.5);
    EXPECT_DOUBLE_EQ(OpenAppDrag::boundary(48, 3, 0, 2), 174.5);
    EXPECT_DOUBLE_EQ(OpenAppDrag::boundary(48, 3, 4, 0), 174.5);
    EXPECT_DOUBLE_EQ(OpenAppDrag::boundary(48, 3, 0, 0), 169.5);
    EXPECT_DOUBLE_EQ(OpenAppDrag::boundary(32, -2, 1, 0), 8 + 40 + 5 - 6.5);
}

TEST(OpenAppDrag, Shown) {
    struct Row {
        const char* name;
        int open, pinned, dragged;
        std::optional<Target> target;
        Shown want;
    };
    // An open target counts places after the dragged app is taken out: with 0 lifted from four,
    // {1, 2, 3} remains, and place 2 gives {1, 2, 0, 3}. A pinned target drops the app from the
    // order and is clamped to between 0 and the pinned count, so 7 becomes 2. The last flag is
    // true when nothing is pinned and the target is not a pinned one.
    const Row rows[] = {
        {"no target", 3, 2, 1, std::nullopt, {{0, 1, 2}, std::nullopt, false}},
        {"no target, nothing pinned shows the drop spot",
         3,
         0,
         1,
         std::nullopt,
         {{0, 1, 2}, std::nullopt, true}},
        {"open target moves the dragged app", 4, 1, 0, Target::open(2), {{1, 2, 0, 3}, std::nullopt, false}},
        {"open target past the end goes last", 3, 1, 0, Target::open(9), {{1, 2, 0}, std::nullopt, false}},
        {"open target before the start goes first",
         3,
         1,
         2,
         Target::open(-3),
         {{2, 0, 1}, std::nullopt, false}},
        {"dragged out of range keeps the order", 3, 1, 5, Target::open(0), {{0, 1, 2}, std::nullopt, false}},
        {"no open apps", 0, 2, 0, Target::open(1), {{}, std::nullopt, false}},
        {"pinned target leaves the open area", 3, 2, 1, Target::pinned(1), {{0, 2}, 1, false}},
        {"pinned target clamped to the pinned count", 2, 2, 0, Target::pinned(7), {{1}, 2, false}},
        {"pinned target on a bar with nothing pinned", 2, 0, 0, Target::pinned(3), {{1}, 0, false}},
        {"negative pinned target", 2, 3, 1, Target::pinned(-1), {{0}, 0, false}},
        {"open target with nothing pinned shows the spot",
         2,
         0,
         1,
         Target::open(0),
         {{1, 0}, std::nullopt, true}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(OpenAppDrag::shown(r.open, r.pinned, r.dragged, r.target), r.want) << r.name;
}

} // namespace OpenAppDragTestFile
