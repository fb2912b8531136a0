/*
 * Checks how BarPlanner merges the pinned list with the running apps, and how it then keeps pinned
 * apps out of the list of apps with windows. A resolver passed in by the test stands for the
 * lookup of an app's location, so no installed app is needed and lookups can be counted.
 */
#include <gtest/gtest.h>
#include <map>

#include "Engine/Rules/BarPlanner.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarPlannerPinnedTestFile {

using BarPlanner::PinnedItem;
using BarPlanner::RunningApp;
using BarPlanner::WindowApp;

namespace {

PinnedApp app(const std::string& id) {
    return {id, "/Applications/" + id + ".app", std::nullopt};
}

} // namespace

TEST(BarPlanner, PinnedItemsJoinTheRunningState) {
    // "gone" is not installed any more; "moved" is not found either but runs from elsewhere.
    const std::vector<PinnedApp> pinned = {
        app("mail"),  app("gone"), app("moved"), app("web"), {"mail", "/Other/Mail.app", std::nullopt},
        app("hidden")};
    // The three running apps differ in their paths: "moved" has one that the resolver cannot give,
    // "web" has the same one the resolver gives, and "hidden" has none and must take the
    // resolver's.
    const std::unordered_map<std::string, RunningApp> running = {{"moved", {30, "/Volumes/X/Moved.app"}},
                                                                 {"web", {40, "/Applications/web.app"}},
                                                                 {"hidden", {50, std::nullopt}}};
    std::map<std::string, int> asked;
    // Counts each lookup by bundle ID, so the test can tell a skipped repeat from one that was
    // looked up and then dropped.
    const auto resolve = [&](const PinnedApp& a) -> std::optional<std::string> {
        ++asked[a.bundleID];
        if (a.bundleID == "gone" || a.bundleID == "moved") return std::nullopt;
        return a.path;
    };
    // Process 40 in the third argument sets the first flag, for "web". Processes 50 and 30 in the
    // fourth set the second flag, for "hidden" and "moved". The result keeps the pinned order, and
    // of the two "mail" entries the first one wins, with its path.
    const auto items = BarPlanner::pinnedItems(pinned, running, {40}, {50, 30}, resolve);
    EXPECT_EQ(items, (std::vector<PinnedItem>{
                         {"mail", "/Applications/mail.app", std::nullopt, false, false},
                         {"moved", "/Volumes/X/Moved.app", 30, false, true},
                         {"web", "/Applications/web.app", 40, true, false},
                         {"hidden", "/Applications/hidden.app", 50, false, true},
                     }));
    EXPECT_EQ(asked["mail"], 1) << "the repeat of a bundle ID is not looked up";
    EXPECT_EQ(asked["gone"], 1);
}

// An empty path counts as no location, whether it comes from the resolver or from the running app,
// and even a running app with windows is then dropped. One usable path from the running app is
// enough to keep the item.
TEST(BarPlanner, PinnedItemsWithoutAnyLocationAreLeftOut) {
    const auto none = [](const PinnedApp&) -> std::optional<std::string> { return std::string(); };
    EXPECT_TRUE(BarPlanner::pinnedItems({app("a")}, {}, {}, {}, none).empty());
    EXPECT_TRUE(BarPlanner::pinnedItems({app("a")}, {{"a", {7, ""}}}, {7}, {}, none).empty());
    // Running with windows on another display only: the process id is known, no windows here.
    const auto items = BarPlanner::pinnedItems({app("a")}, {{"a", {7, "/A.app"}}}, {8}, {}, none);
    EXPECT_EQ(items, (std::vector<PinnedItem>{{"a", "/A.app", 7, false, false}}));
}

// Apps are matched by bundle ID and not by process: 14 goes although the pinned "mail" runs as 10,
// and 13 goes although the pinned "web" has no process. An app without a bundle ID cannot match
// and stays.
TEST(BarPlanner, WindowAppsLeaveOutPinnedApps) {
    const std::vector<PinnedItem> pinned = {{"mail", "/M.app", 10, true, false},
                                            {"web", "/W.app", std::nullopt}};
    const std::vector<WindowApp> apps = {
        {10, "mail"}, {11, std::nullopt}, {12, "chat"}, {13, "web"}, {14, "mail"}};
    EXPECT_EQ(BarPlanner::windowApps(apps, pinned),
              (std::vector<WindowApp>{{11, std::nullopt}, {12, "chat"}}));
    EXPECT_EQ(BarPlanner::windowApps(apps, {}), apps);
}

} // namespace BarPlannerPinnedTestFile
