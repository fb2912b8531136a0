#include <gtest/gtest.h>

#include "Engine/Bar/RecentLayout.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace RecentLayoutTestFile {

TEST(RecentLayout, GridAndPanelSizes) {
    struct Row {
        const char* name;
        int count, perRow;
        Size grid, panel;
    };
    const Row rows[] = {
        {"five in rows of three", 5, 3, {260, 156}, {284, 204}},
        {"one app, minimum width", 1, 5, {84, 76}, {176, 124}},
        {"perRow 0 is one column", 3, 0, {84, 236}, {176, 284}},
        {"perRow 1 is one column", 2, 1, {84, 156}, {176, 204}},
        {"no apps", 0, 4, {0, 0}, {176, 48}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(RecentLayout::gridSize(r.count, r.perRow), r.grid) << r.name;
        EXPECT_EQ(RecentLayout::panelSize(r.count, r.perRow), r.panel) << r.name;
    }
}

TEST(RecentLayout, CellOrigins) {
    // Second row of five-in-threes starts at the left; row 0 is on top.
    EXPECT_EQ(RecentLayout::cellOrigin(0, 5, 3), (Point{12, 92}));
    EXPECT_EQ(RecentLayout::cellOrigin(2, 5, 3), (Point{188, 92}));
    EXPECT_EQ(RecentLayout::cellOrigin(3, 5, 3), (Point{12, 12}));
    EXPECT_EQ(RecentLayout::cellOrigin(4, 5, 3), (Point{100, 12}));
    // A lone cell is centred in the minimum width.
    EXPECT_EQ(RecentLayout::cellOrigin(0, 1, 5), (Point{46, 12}));
}

TEST(RecentLayout, PerRowFromLimit) {
    EXPECT_EQ(RecentLayout::perRow(8), 4);
    EXPECT_EQ(RecentLayout::perRow(7), 4);
    EXPECT_EQ(RecentLayout::perRow(2), 1);
    EXPECT_EQ(RecentLayout::perRow(1), 1);
    EXPECT_EQ(RecentLayout::perRow(0), 1);
}

} // namespace RecentLayoutTestFile
