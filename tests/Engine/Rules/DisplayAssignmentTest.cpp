#include "Engine/Rules/DisplayAssignment.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DisplayAssignmentTestFile {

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

} // namespace DisplayAssignmentTestFile
