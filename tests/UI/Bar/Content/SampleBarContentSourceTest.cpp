/*
 * Checks the source that fills a bar with made-up apps: how it shares them out among the running,
 * pinned and recent roles, that the user's own lists and settings don't show through, and that the
 * recent apps still obey their setting. The first test calls the static entries() with lists of
 * different lengths. The others ask a source made in the test and pass it the world's builder,
 * which itself keeps the real source. Their answers are therefore checked directly, not through a
 * look or a bar's model.
 */
#include <gtest/gtest.h>

#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Content/BarContentWorld.h"
#include "UI/Bar/Content/SampleBarContentSource.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SampleBarContentSourceTestFile {

using namespace BarContentWorld;
using Entry = SampleBarContentSource::Entry;

namespace {

std::vector<Platform::SystemLocations::SampleApp> installed(int count) {
    std::vector<Platform::SystemLocations::SampleApp> apps;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        apps.push_back({"App " + n, "org.example.app" + n, "/usr/share/applications/app" + n + ".desktop"});
    }
    return apps;
}

// Must spell its fields exactly as installed() does, since whole entries are compared: number 4 is
// "App 4" with the identifier "org.example.app4".
Entry installedEntry(int i) {
    const std::string n = std::to_string(i);
    return {"App " + n, "org.example.app" + n, "/usr/share/applications/app" + n + ".desktop"};
}

std::vector<std::string> names(const std::vector<Entry>& entries) {
    std::vector<std::string> result;
    for (const auto& e : entries)
        result.push_back(e.name);
    return result;
}

} // namespace

// The roles need 3 + 2 + 3 = 8 apps. With 7 the whole fixed set is used rather than a mix of both,
// and with 11 the last three, App 8 to App 10, are left out.
TEST(SampleBarContentSource, MadeUpAppsByRole) {
    using Names = std::vector<std::string>;
    const Names fixedRunning{"Finder", "Safari", "Mail"}, fixedPinned{"Notes", "Calendar"},
        fixedRecent{"Messages", "Maps", "Photos"};
    struct Row {
        const char* name;
        int installedCount;
        Names running, pinned, recent;
    };
    const Row rows[] = {
        {"no apps of the desktop's own: the fixed set", 0, fixedRunning, fixedPinned, fixedRecent},
        {"too few to fill every role: the fixed set", 7, fixedRunning, fixedPinned, fixedRecent},
        {"eight: three running, two pinned, three recent, in order",
         8,
         {"App 0", "App 1", "App 2"},
         {"App 3", "App 4"},
         {"App 5", "App 6", "App 7"}},
        {"more than eight: the first eight",
         11,
         {"App 0", "App 1", "App 2"},
         {"App 3", "App 4"},
         {"App 5", "App 6", "App 7"}},
    };
    for (const auto& r : rows) {
        const auto got = SampleBarContentSource::entries(installed(r.installedCount));
        EXPECT_EQ(names(got.running), r.running) << r.name;
        EXPECT_EQ(names(got.pinned), r.pinned) << r.name;
        EXPECT_EQ(names(got.recent), r.recent) << r.name;
    }
    // An installed app keeps its own id and path.
    EXPECT_EQ(SampleBarContentSource::entries(installed(8)).pinned.back(), installedEntry(4));
    // The second argument stands in parentheses because braces don't shield their commas from the
    // macro, which would otherwise see too many arguments.
    EXPECT_EQ(SampleBarContentSource::entries({}).pinned.back(),
              (Entry{"Calendar", "com.apple.iCal", "/System/Applications/Calendar.app"}));
}

TEST(SampleBarContentSource, ShowsTheMadeUpSetAndNothingOfTheUsers) {
    World w;
    // The user's own lists and settings that a real bar would show.
    w.pinned.pin(std::string("com.example.mail"), "/Applications/Mail.app", BarKey{mainUUID, "first"});
    // With these three on, the real source would list Shortcuts and the Trash, watch the Trash and
    // read badges, so the empty and false answers at the end show that the settings are passed
    // over.
    w.defaults->set(Preferences::Keys::showTrash, true);
    w.defaults->set(Preferences::Keys::showShortcuts, true);
    w.defaults->set(Preferences::Keys::showNotificationBadges, true);
    w.start();
    SampleBarContentSource source;
    BarContentBuilder& c = *w.builder;
    BarCyclePlan::DisplayPlan plan;
    plan.displayID = mainDisplay;
    plan.key = BarKey{mainUUID, "first"};
    // Notes really runs and has a window in this plan, and a made-up pinned app is called Notes
    // too. That one must still come back without a pid.
    plan.windowPIDs = {notesPID};

    const BarItems items = source.items(c, plan);
    // Both stay empty although Mail is pinned on this very bar.
    EXPECT_TRUE(items.pinnedItems.empty());
    EXPECT_TRUE(items.recentEntries.empty());
    ASSERT_EQ(items.pinned.size(), 2u);
    EXPECT_EQ(items.pinned[0].name, "Notes");
    EXPECT_EQ(items.pinned[0].url, "/System/Applications/Notes.app");
    EXPECT_TRUE(items.pinned[0].icon);
    EXPECT_FALSE(items.pinned[0].pid);

    // The three made-up apps are expected here, not the Notes process the plan names. Their pids
    // count down from -1: -1, -2 and -3.
    const auto apps = source.runningApps(c, plan, items, w.snapshot());
    ASSERT_EQ(apps.size(), 3u);
    for (std::size_t i = 0; i < apps.size(); ++i) {
        // Processes of no one: a made-up app must never be taken for a running one.
        EXPECT_EQ(apps[i].pid, -1 - static_cast<int32_t>(i));
        EXPECT_TRUE(apps[i].icon);
    }
    EXPECT_EQ(apps[1].bundleID, std::optional<std::string>("com.apple.Safari"));

    EXPECT_TRUE(source.accessories(c, mainUUID).empty());
    EXPECT_FALSE(source.watchesTrash(c));
    EXPECT_FALSE(source.readsBadges(c));
}

// Unlike the settings for the bar's end and the badges, this one counts for made-up apps too, and
// the same source follows it from one call to the next.
TEST(SampleBarContentSource, RecentAppsFollowTheSetting) {
    World w;
    SampleBarContentSource source;
    BarContentBuilder& c = *w.builder;
    w.defaults->set(Preferences::Keys::showRecentApps, true);
    // The items passed in are empty, so the three apps come from the source's own set and not from
    // any recorded launch.
    const auto shown = source.recents(c, {});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].name, "Photos");
    EXPECT_EQ(shown[2].url, "/System/Applications/Photos.app");
    EXPECT_TRUE(shown[2].icon);
    w.defaults->set(Preferences::Keys::showRecentApps, false);
    EXPECT_TRUE(source.recents(c, {}).empty());
}

} // namespace SampleBarContentSourceTestFile
