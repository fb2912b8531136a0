/*
 * Checks the three BarPlanner rules that decide where bars live: which displays need one, which
 * surplus bars to close, and whether to create one on the active Space. They are called with plain
 * values and return plain values, so a table row is a complete case.
 */
#include "Engine/Rules/BarPlanner.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarPlannerTestFile {

namespace {
// The name and the empty frame are only filler, since the rows differ in nothing but id and Dock
// flag.
DisplayInfo display(uint32_t id, bool dock) {
    return DisplayInfo{id, "Display " + std::to_string(id), {}, dock};
}
} // namespace

// Only the display with the Dock is ever dropped, and only when showOnDock is off. The result
// keeps the input order: 7, 1, 3 is not sorted.
TEST(BarPlanner, DisplaysNeedingBars) {
    struct Row {
        const char* name;
        std::vector<DisplayInfo> displays;
        bool showOnDock;
        std::vector<uint32_t> want;
    };
    const Row rows[] = {
        {"dock display kept when shown, order kept",
         {display(7, false), display(1, true), display(3, false)},
         true,
         {7, 1, 3}},
        {"dock display dropped when hidden",
         {display(7, false), display(1, true), display(3, false)},
         false,
         {7, 3}},
        {"only the dock display, hidden: no bar anywhere", {display(1, true)}, false, {}},
        {"no displays", {}, true, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarPlanner::displaysNeedingBars(r.displays, r.showOnDock), r.want) << r.name;
}

// Among the bars on the active Space the lowest number stays and the others are returned, in input
// order. In the first row 5, 2 and 7 compete, 2 stays, and 9 is left alone because it is on
// another Space. With two bars numbered 3, just one 3 comes back, so one bar remains.
TEST(BarPlanner, BarsToClose) {
    using B = BarPlanner::BarState;
    struct Row {
        const char* name;
        std::vector<B> bars;
        std::vector<int> want;
    };
    const Row rows[] = {
        {"oldest on the active Space stays, others on it close",
         {{5, true}, {2, true}, {9, false}, {7, true}},
         {5, 7}},
        {"one on the active Space", {{4, true}, {1, false}}, {}},
        {"none on the active Space", {{4, false}, {1, false}}, {}},
        {"equal numbers both survive the sort", {{3, true}, {3, true}}, {3}},
        {"no bars", {}, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarPlanner::barsToClose(r.bars), r.want) << r.name;
}

// A bar on the active Space settles the matter, whatever the type. Otherwise type 0 and an unknown
// type both get a bar, while any other type tried here gets none. An unknown type must therefore
// stay an empty optional and not be turned into some number.
TEST(BarPlanner, ShouldCreateBar) {
    using B = BarPlanner::BarState;
    struct Row {
        const char* name;
        std::vector<B> bars;
        std::optional<int64_t> type;
        bool want;
    };
    const Row rows[] = {
        {"bar already on the active Space, ordinary", {{1, true}}, 0, false},
        {"bar already on the active Space, unknown type", {{1, true}}, std::nullopt, false},
        {"ordinary desktop without a bar", {{1, false}}, 0, true},
        {"unknown Space type", {}, std::nullopt, true},
        {"full-screen Space", {}, 4, false},
        {"other Space kind", {}, 2, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarPlanner::shouldCreateBar(r.bars, r.type), r.want) << r.name;
}

} // namespace BarPlannerTestFile
