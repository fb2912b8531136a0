/*
 * Pins down the pure order rules for running apps: ordered() sorts apps by a saved id list,
 * merged() folds a newly shown order back into that list, and decodeAll() turns a stored value
 * into clean lists by key. Tables cover the single rules, and one longer test feeds the result of
 * merged() into ordered(), the round trip that keeps a user's order while some apps are absent.
 */
#include "Settings/OpenOrderRules.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace OpenOrderRulesTestFile {

using Strings = std::vector<std::string>;
using Platform::PlistValue;

namespace {

struct App {
    int pid;
    std::optional<std::string> bundleID;
    bool operator==(const App&) const = default;
};

// Passes the bundle ID getter that ordered() uses as sort key; the getter may return nullopt,
// which ranks an app with the unsaved ones.
std::vector<App> order(const std::vector<App>& apps, const Strings& saved) {
    return OpenOrderRules::ordered(
        apps, [](const App& a) { return a.bundleID; }, saved);
}

} // namespace

TEST(OpenOrderRules, Ordered) {
    struct Row {
        const char* name;
        std::vector<App> apps;
        Strings saved;
        std::vector<int> wantPids;
    };
    // With b, a, b saved, b ranks at index 0 and a at 1, and the later b is ignored. Incoming
    // a(1), c(2), b(3) therefore come out as pids 3, 1, 2, with the unsaved c last.
    const Row rows[] = {
        {"empty saved order keeps incoming order, repeats included",
         {{1, "a"}, {2, "b"}, {3, "a"}},
         {},
         {1, 2, 3}},
        {"first index of a repeated id counts", {{1, "a"}, {2, "c"}, {3, "b"}}, {"b", "a", "b"}, {3, 1, 2}},
        {"two processes of one app stand together in incoming order",
         {{1, "x"}, {2, "a"}, {3, "b"}, {4, "a"}},
         {"b", "a"},
         {3, 2, 4, 1}},
        {"apps without an id follow the saved ones",
         {{1, std::nullopt}, {2, "z"}, {3, "a"}},
         {"a"},
         {3, 1, 2}},
        {"nothing saved is running", {{5, "c"}, {6, "d"}}, {"a", "b"}, {5, 6}},
    };
    for (const auto& r : rows) {
        // Pids are compared instead of bundle IDs because two processes may share an ID, and only
        // the pid shows that their incoming order was kept.
        std::vector<int> pids;
        for (const auto& a : order(r.apps, r.saved))
            pids.push_back(a.pid);
        EXPECT_EQ(pids, r.wantPids) << r.name;
    }
}

TEST(OpenOrderRules, Merged) {
    struct Row {
        const char* name;
        Strings saved, visible, want;
    };
    // In the first row A and C free slots 0 and 2, which take C and A in the shown order. B and D
    // are not shown and stay put, and E finds no free slot, so it goes to the end.
    const Row rows[] = {
        {"shown places refilled, absent apps stay, new app last",
         {"A", "B", "C", "D"},
         {"C", "A", "E"},
         {"C", "B", "A", "D", "E"}},
        {"repeat in visible ignored", {"A", "B", "C", "D"}, {"C", "A", "C"}, {"C", "B", "A", "D"}},
        {"empty saved gives visible without repeats", {}, {"B", "A", "B"}, {"B", "A"}},
        {"more saved occurrences than visible apps", {"A", "A", "B"}, {"B", "A"}, {"B", "A"}},
        {"absent repeated app kept once", {"X", "A", "X", "B"}, {"B", "A"}, {"X", "B", "A"}},
        {"nothing visible keeps saved without repeats", {"A", "B", "A"}, {}, {"A", "B"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(OpenOrderRules::merged(r.saved, r.visible), r.want) << r.name;
}

// The user drags running apps into a new order while some saved apps are not running; the next time
// the bar is filled it shows the new order, and the absent apps are still where they were.
TEST(OpenOrderRules, MergedThenOrderedReproducesTheUsersOrder) {
    const Strings saved = {"mail", "notes", "web", "music", "chat"}; // notes, music not running
    const std::vector<App> running = {
        {10, "chat"}, {11, "web"}, {12, "mail"}, {13, "term"}, {14, std::nullopt}};
    const std::vector<App> before = order(running, saved);
    ASSERT_EQ(before,
              (std::vector<App>{{12, "mail"}, {11, "web"}, {10, "chat"}, {13, "term"}, {14, std::nullopt}}));

    // Mail, web and chat free three slots, which take term, chat and mail. Web is the fourth shown
    // app and is appended, after music.
    const Strings newVisible = {"term", "chat", "mail", "web"};
    const Strings stored = OpenOrderRules::merged(saved, newVisible);
    EXPECT_EQ(stored, (Strings{"term", "notes", "chat", "music", "mail", "web"}));

    std::vector<App> after = order(running, stored);
    EXPECT_EQ(after,
              (std::vector<App>{{13, "term"}, {10, "chat"}, {12, "mail"}, {11, "web"}, {14, std::nullopt}}));
    // Notes comes back between the apps it stood between.
    after = order(std::vector<App>{{20, "notes"}, {10, "chat"}, {13, "term"}}, stored);
    EXPECT_EQ(after, (std::vector<App>{{13, "term"}, {20, "notes"}, {10, "chat"}}));
}

TEST(OpenOrderRules, DecodeAll) {
    // Empty and repeated ids are dropped from a list, but a single element that is not a string
    // discards the whole list, as for d2/first. A list with nothing left, as for d1/2, gets no
    // entry at all.
    PlistValue::Dictionary stored{
        {"d1/first", PlistValue::Array{"a", "", "b", "a"}},
        {"d1/2", PlistValue::Array{"", ""}},
        {"d2/first", PlistValue::Array{"a", 3}},
        {"d3/first", "a"},
        {"d4/first", PlistValue::Array{"z"}},
    };
    const auto all = OpenOrderRules::decodeAll(PlistValue(stored));
    EXPECT_EQ(all, (std::map<std::string, Strings>{{"d1/first", {"a", "b"}}, {"d4/first", {"z"}}}));
    EXPECT_TRUE(OpenOrderRules::decodeAll(PlistValue(PlistValue::Array{"a"})).empty());
    EXPECT_TRUE(OpenOrderRules::decodeAll(PlistValue()).empty());
}

} // namespace OpenOrderRulesTestFile
