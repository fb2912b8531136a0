#include "Engine/Rules/BarPlanner.h"

#include <gtest/gtest.h>

namespace {
DisplayInfo display(uint32_t id, bool dock) {
    return DisplayInfo{id, "Display " + std::to_string(id), {}, dock};
}
} // namespace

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

TEST(DisplayAssignment, WindowSplitEvenlyGoesToTheDisplayHoldingItsCentre) {
    // Display 2 on the left, display 1 on the right: the centre on the shared edge lies inside the right
    // display only, and that decides before the smaller id does.
    const std::vector<DisplayAssignment::DisplayRect> sideBySide = {{2, Rect{0, 0, 1000, 800}},
                                                                    {1, Rect{1000, 0, 1000, 800}}};
    EXPECT_EQ(DisplayAssignment::display(Rect{900, 100, 200, 300}, sideBySide), 1u);

    const std::vector<DisplayAssignment::DisplayRect> leftIsOne = {{1, Rect{0, 0, 1000, 800}},
                                                                   {2, Rect{1000, 0, 1000, 800}}};
    EXPECT_EQ(DisplayAssignment::display(Rect{900, 100, 200, 300}, leftIsOne), 2u);

    // A gap between the displays: the centre is on neither, so the smaller id wins.
    const std::vector<DisplayAssignment::DisplayRect> gap = {{9, Rect{0, 0, 1000, 800}},
                                                             {4, Rect{1100, 0, 1000, 800}}};
    EXPECT_EQ(DisplayAssignment::display(Rect{900, 100, 300, 300}, gap), 4u);
}

TEST(DisplayAssignment, LargestShareOrNothing) {
    const std::vector<DisplayAssignment::DisplayRect> two = {{1, Rect{0, 0, 1000, 800}},
                                                             {2, Rect{1000, 0, 1000, 800}}};
    struct Row {
        const char* name;
        Rect frame;
        std::vector<DisplayAssignment::DisplayRect> displays;
        std::optional<uint32_t> want;
    };
    const Row rows[] = {
        {"wholly on the left", Rect{10, 10, 100, 100}, two, 1u},
        {"60/40 towards the right", Rect{960, 0, 100, 100}, two, 2u},
        {"60/40 towards the left", Rect{940, 0, 100, 100}, two, 1u},
        {"outside every display", Rect{-500, -500, 100, 100}, two, std::nullopt},
        {"touching an edge only", Rect{2000, 0, 100, 100}, two, std::nullopt},
        {"zero width", Rect{10, 10, 0, 100}, two, std::nullopt},
        {"zero height", Rect{10, 10, 100, 0}, two, std::nullopt},
        {"no displays", Rect{10, 10, 100, 100}, {}, std::nullopt},
        {"display above, y down",
         Rect{100, -150, 100, 200},
         {{1, Rect{0, 0, 1000, 800}}, {3, Rect{0, -600, 1000, 600}}},
         3u},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DisplayAssignment::display(r.frame, r.displays), r.want) << r.name;
}
