/*
 * Checks the list arithmetic for dragging a pinned icon: dropInsertIndex turns a pointer position
 * into an insertion index, and moving returns a list with one element shifted. Tables of rows
 * drive both, and out-of-range input must still give a usable result: an unchanged list or an
 * index at one end.
 */
#include "Engine/Rules/PinnedReorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PinnedReorderTestFile {

using PinnedReorder::dropInsertIndex;

TEST(PinnedReorder, Moving) {
    const std::vector<std::string> abcd = {"a", "b", "c", "d"};
    struct Row {
        const char* name;
        int from, to;
        std::vector<std::string> want;
    };
    const Row rows[] = {
        {"forward", 0, 2, {"b", "c", "a", "d"}},
        {"backward", 3, 1, {"a", "d", "b", "c"}},
        {"same place", 2, 2, abcd},
        {"large to puts it last", 1, 99, {"a", "c", "d", "b"}},
        {"negative to puts it first", 2, -4, {"c", "a", "b", "d"}},
        {"invalid from", 4, 0, abcd},
        {"negative from", -1, 0, abcd},
    };
    // The target is an index into the finished list. Moving 0 to 2 takes "a" out, leaving b c d,
    // and puts it back at 2: b c a d.
    for (const auto& r : rows)
        EXPECT_EQ(PinnedReorder::moving(abcd, r.from, r.to), r.want) << r.name;
    EXPECT_TRUE(PinnedReorder::moving(std::vector<int>{}, 0, 0).empty());
}

TEST(PinnedReorder, DropInsertIndexHorizontal) {
    // s = 48, three pinned slots: centres at 32, 88, 144; the last icon ends at 168.
    const Size bar{400, 64};
    struct Row {
        double x;
        int want;
    };
    const Row rows[] = {{7, 0},   {8, 0},   {32, 0},    {33, 1},  {88, 1},  {89, 2},
                        {145, 3}, {168, 3}, {168.5, 3}, {390, 3}, {NAN, 0}, {-50, 0}};
    // The result counts centres strictly left of x: 88 has passed only 32 and gives 1, while 89
    // has passed 32 and 88 and gives 2.
    for (const auto& r : rows)
        EXPECT_EQ(dropInsertIndex({r.x, 30}, bar, false, 48, 2, 3, 1), r.want) << r.x;
    // Neither the open apps, the tail nor the bar's width change it.
    for (const auto& r : rows)
        EXPECT_EQ(dropInsertIndex({r.x, 30}, {900, 10}, false, 48, 7, 3, 0), r.want) << r.x;
    for (double x : {0.0, 20.0, 500.0})
        EXPECT_EQ(dropInsertIndex({x, 0}, bar, false, 48, 2, 0, 1), 0);
    EXPECT_EQ(dropInsertIndex({33, 0}, bar, false, 48, 0, 1, 0), 1);
    EXPECT_EQ(dropInsertIndex({300, 0}, bar, false, 48, 0, 1, 0), 1);
}

TEST(PinnedReorder, DropInsertIndexVerticalCountsFromTheTop) {
    const Size bar{64, 300};
    // On a vertical bar y grows upwards, so the distance that counts is height minus y: 300 - 211
    // = 89, past the centres at 32 and 88, gives 2.
    EXPECT_EQ(dropInsertIndex({10, 268}, bar, true, 48, 0, 3, 0), 0);
    EXPECT_EQ(dropInsertIndex({10, 211}, bar, true, 48, 0, 3, 0), 2);
    EXPECT_EQ(dropInsertIndex({10, 295}, bar, true, 48, 0, 3, 0), 0);
}

} // namespace PinnedReorderTestFile
