#include "Engine/Sensing/HiddenAppsMemory.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace HiddenAppsMemoryTestFile {

namespace {
const BarKey barA{"UUID-A", "first"};
const BarKey barB{"UUID-B", "first"};
} // namespace

TEST(HiddenAppsMemory, HiddenAppKeepsEveryBarItWasSeenOn) {
    HiddenAppsMemory m;
    m.observe(7, false, {barA, barB}, true);
    m.didHide(7);
    EXPECT_EQ(m.kept.at(7), (HiddenAppsMemory::Bars{barA, barB}));
    // While hidden and showing nothing, later looks keep the same bars.
    m.observe(7, true, {}, false);
    EXPECT_EQ(m.kept.at(7), (HiddenAppsMemory::Bars{barA, barB}));
}

TEST(HiddenAppsMemory, HidingBeforeEverSeenKeepsNothing) {
    HiddenAppsMemory m;
    m.didHide(3);
    m.observe(3, true, {}, false);
    EXPECT_FALSE(m.kept.contains(3));
}

TEST(HiddenAppsMemory, DidHideLeavesAnExistingKeptSetAlone) {
    HiddenAppsMemory m;
    m.observe(7, false, {barA}, true);
    m.didHide(7);
    m.seen[7] = {barB}; // as if seen elsewhere meanwhile
    m.didHide(7);
    EXPECT_EQ(m.kept.at(7), HiddenAppsMemory::Bars{barA});
}

TEST(HiddenAppsMemory, SeenBarsSurviveTwoEmptyLooksAndGoAtTheThird) {
    HiddenAppsMemory m;
    m.observe(5, false, {barA}, true);
    m.observe(5, false, {}, false);
    m.observe(5, false, {}, false);
    EXPECT_EQ(m.seen.at(5), HiddenAppsMemory::Bars{barA});
    EXPECT_EQ(m.emptyLooks.at(5), 2);
    // A look with bars in between restarts the count.
    m.observe(5, false, {barB}, true);
    EXPECT_FALSE(m.emptyLooks.contains(5));
    m.observe(5, false, {}, false);
    m.observe(5, false, {}, false);
    EXPECT_EQ(m.seen.at(5), HiddenAppsMemory::Bars{barB});
    m.observe(5, false, {}, false);
    EXPECT_FALSE(m.seen.contains(5));
    EXPECT_FALSE(m.emptyLooks.contains(5));
    // Nothing left to keep when it hides now.
    m.didHide(5);
    EXPECT_FALSE(m.kept.contains(5));
}

TEST(HiddenAppsMemory, HiddenAppStillShowingAWindowCountsAsVisible) {
    HiddenAppsMemory m;
    m.observe(9, false, {barA}, true);
    m.didHide(9);
    ASSERT_TRUE(m.kept.contains(9));
    m.observe(9, true, {barB}, true);
    EXPECT_FALSE(m.kept.contains(9));
    EXPECT_EQ(m.seen.at(9), HiddenAppsMemory::Bars{barB});
}

TEST(HiddenAppsMemory, TerminationForgetsEverything) {
    HiddenAppsMemory m;
    m.observe(4, false, {barA}, true);
    m.didHide(4);
    m.observe(8, false, {}, false);
    m.didTerminate(4);
    m.didTerminate(8);
    EXPECT_TRUE(m.seen.empty());
    EXPECT_TRUE(m.kept.empty());
    EXPECT_TRUE(m.emptyLooks.empty());
}

} // namespace HiddenAppsMemoryTestFile
