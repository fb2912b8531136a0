/*
 * Checks that the twelve places for a bar, each an edge plus a spot along it, survive being stored
 * as text and keep their order. That order settles ties, so it is part of the behaviour.
 */
#include <gtest/gtest.h>

#include "Model/SnapPosition.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SnapPositionTestFile {

TEST(SnapPosition, ParsesStorageText) {
    const SnapPosition bottomMiddle{BarEdge::bottom, BarSpot::middle};
    struct Row {
        const char* text;
        std::optional<SnapPosition> want;
    };
    // Empty pieces around hyphens are ignored, so "bottom--middle" still yields two parts. Exactly
    // two must remain, edge first and in lower case; "-" leaves none.
    const Row rows[] = {
        {"bottom-middle", bottomMiddle},
        {"-bottom-middle", bottomMiddle},
        {"bottom-middle-", bottomMiddle},
        {"bottom--middle", bottomMiddle},
        {"left-end", SnapPosition{BarEdge::left, BarSpot::end}},
        {"bottom", std::nullopt},
        {"bottom-middle-end", std::nullopt},
        {"Bottom-middle", std::nullopt},
        {"bottom-centre", std::nullopt},
        {"middle-bottom", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SnapPosition::fromStorageText(r.text), r.want) << r.text;
}

TEST(SnapPosition, AllTwelveInTieBreakOrderAndRoundTrip) {
    const auto& all = SnapPosition::all();
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all.front(), (SnapPosition{BarEdge::bottom, BarSpot::start}));
    // Places are grouped by edge, three spots each: index 3 opens the second edge, and index 7 is
    // 2 × 3 + 1, the middle of the third.
    EXPECT_EQ(all[3], (SnapPosition{BarEdge::top, BarSpot::start}));
    EXPECT_EQ(all[7], (SnapPosition{BarEdge::left, BarSpot::middle}));
    EXPECT_EQ(all.back(), (SnapPosition{BarEdge::right, BarSpot::end}));
    for (const auto& p : all)
        EXPECT_EQ(SnapPosition::fromStorageText(p.storageText()), p) << p.storageText();
    EXPECT_EQ(all[1].storageText(), "bottom-middle");
    EXPECT_TRUE(isVertical(BarEdge::left));
    EXPECT_TRUE(isVertical(BarEdge::right));
    EXPECT_FALSE(isVertical(BarEdge::top));
}

} // namespace SnapPositionTestFile
