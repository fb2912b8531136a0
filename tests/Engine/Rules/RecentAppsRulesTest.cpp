/*
 * Covers the rules for the recent apps list as plain data in and out, with no store or file system
 * behind them. One rule puts a launch at the front and caps the list, one takes the leading
 * entries for display, one finds cache entries that are no longer needed, and one turns a stored
 * URL into a path.
 */
#include <gtest/gtest.h>

#include "Engine/Rules/RecentAppsRules.h"
#include "Model/RecentApp.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace RecentAppsRulesTestFile {

namespace {
// The id also forms the URL, so two entries with the same id differ only in their date.
RecentAppEntry e(const std::string& id, double date = 0) {
    return {id, "file:///Applications/" + id + ".app", date};
}
using List = std::vector<RecentAppEntry>;
} // namespace

TEST(RecentAppsRules, RecordedPutsTheLaunchFirstOnceAndCaps) {
    const List list{e("A"), e("B"), e("A", 1), e("C")};
    // Both older "A" entries go, although their dates differ from the new one: the bundle ID alone
    // decides what is replaced.
    EXPECT_EQ(RecentAppsRules::recorded(list, e("A", 9), 30), (List{e("A", 9), e("B"), e("C")}));
    // Duplicates of other apps stay until their own next launch.
    const List dup{e("B"), e("B", 1)};
    EXPECT_EQ(RecentAppsRules::recorded(dup, e("N"), 30), (List{e("N"), e("B"), e("B", 1)}));
    List full;
    for (int i = 0; i < 30; ++i)
        full.push_back(e("app" + std::to_string(i)));
    const auto after = RecentAppsRules::recorded(full, e("new"), 30);
    ASSERT_EQ(after.size(), 30u);
    EXPECT_EQ(after.front(), e("new"));
    // Thirty entries plus the new one make 31, so the oldest, app29, falls off the end.
    EXPECT_EQ(after.back(), e("app28"));
}

TEST(RecentAppsRules, StackInputs) {
    EXPECT_EQ(RecentAppsRules::stackInputs(List{}), List{});
    EXPECT_EQ(RecentAppsRules::stackInputs(List{e("A"), e("B"), e("C")}), (List{e("A"), e("B"), e("C")}));
    EXPECT_EQ(RecentAppsRules::stackInputs(List{e("A"), e("B"), e("C"), e("D")}),
              (List{e("A"), e("B"), e("C")}));
    // The bars' recent apps take the same three.
    const std::vector<RecentApp> apps{{"a", "file:///a", "A", nullptr},
                                      {"b", "file:///b", "B", nullptr},
                                      {"c", "file:///c", "C", nullptr},
                                      {"d", "file:///d", "D", nullptr}};
    const auto shown = RecentAppsRules::stackInputs(apps);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.back().bundleID, "c");
}

TEST(RecentAppsRules, StaleEntries) {
    const std::map<std::string, std::string> cached{
        {"b|/Apps/B.app", "/Apps/B.app"}, {"a|/Apps/A.app", "/Apps/A.app"}, {"c|/Apps/C.app", "/Apps/C.app"},
        {"d|/Apps/D.app", "/Apps/D.app"}, {"a|/Old/A.app", "/Old/A.app"},   {"e|/Apps/E.app", "/Apps/E.app"}};
    const std::map<std::string, std::string> current{{"a|/Apps/A.app", "/Apps/A.app"},
                                                     {"c2|/Apps/C.app", "/Apps/C.app"}};
    const auto stale = RecentAppsRules::staleEntries(cached, current, {"/Apps/E.app"});
    // A key is stale when the current map lacks it, even if its path is still in use:
    // "c|/Apps/C.app" goes because that app is now keyed under c2.
    EXPECT_EQ(stale.keys, (std::vector<std::string>{"a|/Old/A.app", "b|/Apps/B.app", "c|/Apps/C.app",
                                                    "d|/Apps/D.app", "e|/Apps/E.app"}));
    // Paths are stricter than keys. C's path is still used by c2 and E's is named in the third
    // argument, so neither is listed although both keys are stale. The order is sorted.
    EXPECT_EQ(stale.paths, (std::vector<std::string>{"/Apps/B.app", "/Apps/D.app", "/Old/A.app"}));
}

TEST(RecentAppsRules, BundlePathOfAStoredURL) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"file:///Applications/Mail.app", "/Applications/Mail.app"},
        {"file:///usr/share/applications/org.xfce.mousepad.desktop",
         "/usr/share/applications/org.xfce.mousepad.desktop"},
        {"file:///Applications/Some%20App.app", "/Applications/Some App.app"},
        {"/Applications/Mail.app", "/Applications/Mail.app"},
        {"https://example.com/app", "https://example.com/app"},
    };
    // Only file URLs are converted, with percent escapes decoded; a plain path or a web address
    // comes back unchanged.
    for (const auto& [url, path] : rows)
        EXPECT_EQ(RecentAppsRules::bundlePath(url), path) << url;
}

} // namespace RecentAppsRulesTestFile
