#include "Engine/Sensing/FullScreenMemory.h"

#include <gtest/gtest.h>

#include <algorithm>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace FullScreenMemoryTestFile {

namespace {
const BarKey barA{"UUID-A", "first"};
const BarKey barB{"UUID-B", "desk-2"};
using Bars = FullScreenMemory::Bars;

std::vector<int32_t> sorted(std::vector<int32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
}
} // namespace

TEST(FullScreenMemory, AppThatLostItsBarsIsACandidateWithThoseBars) {
    FullScreenMemory m;
    EXPECT_TRUE(m.look({{1, {barA}}, {2, {barA, barB}}}, false).empty());
    const auto got = m.look({{1, {barA}}, {2, {}}}, false);
    EXPECT_EQ(got, std::vector<int32_t>{2});
    EXPECT_EQ(m.pending.at(2), (Bars{barA, barB}));
    // `previous` keeps only non-empty sets.
    EXPECT_FALSE(m.previous.contains(2));
    EXPECT_EQ(m.previous.at(1), Bars{barA});
}

TEST(FullScreenMemory, CandidateOnceEvenWhenAlsoKeptAndRechecked) {
    FullScreenMemory m;
    m.look({{3, {barA}}}, false);
    m.kept[3] = {barB};
    const auto got = m.look({}, true);
    EXPECT_EQ(got, std::vector<int32_t>{3});
    EXPECT_EQ(m.pending.at(3), Bars{barA}); // the previous set wins over the kept one
}

TEST(FullScreenMemory, KeptAppsAreProbedAgainOnlyOnRecheck) {
    FullScreenMemory m;
    m.kept[4] = {barA};
    m.kept[5] = {barB};
    EXPECT_TRUE(m.look({}, false).empty());
    EXPECT_EQ(m.kept.size(), 2u);
    EXPECT_EQ(sorted(m.look({}, true)), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(m.pending.at(5), Bars{barB});
}

TEST(FullScreenMemory, BackOnABarDropsTheKeptEntry) {
    FullScreenMemory m;
    m.kept[6] = {barA};
    m.look({{6, {barB}}}, true);
    EXPECT_FALSE(m.kept.contains(6));
    EXPECT_TRUE(m.pending.empty());
}

TEST(FullScreenMemory, PendingIsRebuiltEveryLook) {
    FullScreenMemory m;
    m.look({{1, {barA}}}, false);
    m.look({}, false);
    ASSERT_TRUE(m.pending.contains(1));
    // It was not in the previous look any more, so it is no candidate now.
    EXPECT_TRUE(m.look({}, false).empty());
    EXPECT_TRUE(m.pending.empty());
}

} // namespace FullScreenMemoryTestFile
