/*
 * Tests pairing windows with accessibility elements by geometry, for use when nothing firmer links
 * them. match() looks for the one candidate close to a frame and turns to the title only when
 * several are close; assign() applies the same choice to a list of windows in order and hands out
 * each candidate once. Results are indexes into the candidate list, and an unclear case gives no
 * answer instead of a guess.
 */
#include "Engine/Sensing/AXFallbackMatcher.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AXFallbackMatcherTestFile {

namespace {

// Leaving out the title means it is unknown, which is not the same as an empty string.
AXWindowDescriptor ax(double x, double y, double w, double h, std::optional<std::string> title = {}) {
    return {Point{x, y}, Size{w, h}, std::move(title)};
}

} // namespace

TEST(AXFallbackMatcher, Match) {
    const Rect frame{100, 200, 800, 600};
    using Cands = std::vector<AXWindowDescriptor>;
    struct Row {
        const char* name;
        std::optional<std::string> title;
        Cands candidates;
        std::optional<std::size_t> want;
    };
    const Row rows[] = {
        {"exact", {}, {ax(100, 200, 800, 600)}, 0},
        {"one point off on every side still matches", {}, {ax(101, 199, 801, 599)}, 0},
        {"more than a point off", {}, {ax(101.5, 200, 800, 600)}, std::nullopt},
        {"missing size never matches", {}, {AXWindowDescriptor{Point{100, 200}, {}, {}}}, std::nullopt},
        {"one close among far ones", {}, {ax(0, 0, 10, 10), ax(100, 200, 800, 600)}, 1},
        {"two close without a title", {}, {ax(100, 200, 800, 600), ax(100, 200, 800, 600)}, std::nullopt},
        {"two close with an empty title",
         "",
         {ax(100, 200, 800, 600, ""), ax(100, 200, 800, 600, "")},
         std::nullopt},
        {"title picks one", "Notes", {ax(100, 200, 800, 600, "Mail"), ax(100, 200, 800, 600, "Notes")}, 1},
        {"title equal in composed and decomposed form",
         "Caf\u00e9",
         {ax(100, 200, 800, 600, "Other"), ax(100, 200, 800, 600, "Cafe\u0301")},
         1},
        {"two with the same title resolve nothing",
         "Notes",
         {ax(100, 200, 800, 600, "Notes"), ax(100, 200, 800, 600, "Notes")},
         std::nullopt},
        {"no candidates", "Notes", {}, std::nullopt},
    };
    // The tolerance is one point, inclusive, on x, y, width and height separately: 101 against 100
    // passes, 101.5 does not. A title helps only if exactly one close candidate bears it, compared
    // so that composed and decomposed accents are equal.
    for (const auto& r : rows)
        EXPECT_EQ(AXFallbackMatcher::match(frame, r.title, r.candidates), r.want) << r.name;
}

TEST(AXFallbackMatcher, AssignIsGreedyAndUsesEachCandidateOnce) {
    // Two windows at the same frame, one close element: the first window in order takes it.
    const std::vector<CGWindowDescriptor> windows = {{11, Rect{0, 0, 500, 400}, std::nullopt},
                                                     {12, Rect{0, 0, 500, 400}, std::nullopt},
                                                     {13, Rect{600, 0, 300, 300}, "Side"}};
    const std::vector<AXWindowDescriptor> cands = {ax(600, 0, 300, 300, "Side"), ax(0.5, 0, 500, 400)};
    const auto got = AXFallbackMatcher::assign(windows, cands);
    // Window 11 takes element 1, half a point off. That leaves window 12 nothing at its frame, so
    // it is missing from the map, and window 13 takes element 0.
    EXPECT_EQ(got, (std::unordered_map<uint32_t, std::size_t>{{11, 1}, {13, 0}}));
}

TEST(AXFallbackMatcher, AssignLeavesAmbiguityToLaterWindows) {
    // Two elements at one frame: the untitled window cannot choose and takes neither, so the titled
    // window after it still finds its own.
    const std::vector<CGWindowDescriptor> windows = {{1, Rect{0, 0, 500, 400}, std::nullopt},
                                                     {2, Rect{0, 0, 500, 400}, "B"}};
    const std::vector<AXWindowDescriptor> cands = {ax(0, 0, 500, 400, "A"), ax(0, 0, 500, 400, "B")};
    // There is one pass only: once window 2 has taken element 1, element 0 is the sole one left at
    // window 1's frame, yet window 1 is not tried again.
    EXPECT_EQ(AXFallbackMatcher::assign(windows, cands), (std::unordered_map<uint32_t, std::size_t>{{2, 1}}));
}

} // namespace AXFallbackMatcherTestFile
