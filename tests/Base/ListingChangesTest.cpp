/*
 * Checks how two listings of ids are compared to find those that went and those that came, and how
 * IDLookup tells whether a list holds an id. The cases cover reordering, repeated ids, empty lists
 * and long runs of changes.
 */
#include "Base/ListingChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ListingChangesTestFile {

using List = std::vector<uint32_t>;

List range(uint32_t from, uint32_t count) {
    List out(count);
    std::iota(out.begin(), out.end(), from);
    return out;
}

TEST(ListingChanges, FindTheIdsThatWentAndCame) {
    struct Case {
        const char* name;
        List was, now, gone, came;
    };
    // The ranges 1 to 40 and 100 to 139 share no id, so joining them gives 80 distinct ones.
    List many = range(1, 40), manyMore = range(100, 40);
    List both = many;
    both.insert(both.end(), manyMore.begin(), manyMore.end());
    // Order matters in the comparison: gone is ascending, so {3, 1} to nothing gives {1, 3}, while
    // came follows the new list, as in {7, 6}. Repeats do not count: an id still listed once has
    // not gone, and 9 arriving twice is reported once, at its first place.
    const std::vector<Case> cases{
        {"the same", {1, 2, 3}, {1, 2, 3}, {}, {}},
        {"one on top", {1, 2, 3}, {1, 2, 3, 4}, {}, {4}},
        {"the top one went", {1, 2, 3, 4}, {1, 2, 3}, {4}, {}},
        {"one in the middle went", {1, 2, 3, 4}, {1, 2, 4}, {3}, {}},
        {"raised", {1, 2, 3, 4}, {2, 3, 4, 1}, {}, {}},
        {"two came, one went", {5, 1, 2}, {7, 1, 2, 6}, {5}, {7, 6}},
        {"from nothing", {}, {3, 1, 2}, {}, {3, 1, 2}},
        {"to nothing", {3, 1}, {}, {1, 3}, {}},
        {"listed twice stays", {1, 2, 2, 3}, {1, 2, 3}, {}, {}},
        {"came twice, once", {1}, {1, 9, 8, 9}, {}, {9, 8}},
        {"listed twice, now once inside the stretch", {4, 1, 2, 4}, {4, 7, 1, 2}, {}, {7}},
        {"listed once more further down", {4, 1, 2}, {4, 1, 4, 2}, {}, {}},
        {"every window of a desktop went", both, manyMore, many, {}},
        {"every window of a desktop came", manyMore, both, {}, many},
        {"the whole list changed", many, manyMore, many, manyMore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto changes = ListingChanges::between(c.was, c.now);
        EXPECT_EQ(changes.gone, c.gone);
        EXPECT_EQ(changes.came, c.came);
    }
}

TEST(ListingChanges, ALookupAnswersAlikeWithFewOrManyQuestions) {
    const List list{9, 3, 7, 3, 1};
    // The expected number of questions may change how the lookup works but not its answers. The
    // list is unsorted and holds 3 twice on purpose.
    for (size_t questions : {size_t{1}, size_t{100}}) {
        SCOPED_TRACE(questions);
        const IDLookup lookup(list, questions);
        for (uint32_t id : {1u, 3u, 7u, 9u})
            EXPECT_TRUE(lookup.holds(id)) << id;
        for (uint32_t id : {0u, 2u, 8u, 10u})
            EXPECT_FALSE(lookup.holds(id)) << id;
    }
    // Id 0 must not be found in an empty list, as it could be if an unused slot were taken for it.
    EXPECT_FALSE(IDLookup(List{}, 100).holds(0));
}

} // namespace ListingChangesTestFile
