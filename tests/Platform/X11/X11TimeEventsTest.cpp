// The live calendar and clock icons on this desktop: which apps are drawn live, and the time events
// that make them stale.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <fstream>

#include "Engine/Icons/LiveIconProvider.h"
#include "Platform/Clock.h"
#include "Platform/Doubles/VirtualClock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SystemEvents.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11TimeEvents.h"
#include "UI/Icons/QtIconGlyphs.h"
#include "X11Session.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace X11TimeEventsTestFile {

using namespace Platform;

namespace {

TEST(LiveIconProvider, TheX11DesktopsCalendarAndClockAppsAreDrawnLiveWithTheClock) {
    const SystemLocations table = X11::X11Desktop::locations({});
    LiveIconProvider live(QtIconGlyphs::system());
    live.liveApps = LiveIconProvider::liveAppsOf(table.calendarApps, table.clockApps);
    live.calendar = [] { return LiveIconCalendar{QCalendar(), QTimeZone::utc()}; };
    VirtualClock clock; // 2027-01-01 00:00 UTC
    clock.advance(23 * 3600 + 59 * 60 + 10);

    for (const char* calendar : {"org.gnome.Calendar", "org.kde.korganizer", "org.xfce.orage"})
        EXPECT_TRUE(live.image(std::string(calendar), 48, 2, true, clock.now())) << calendar;
    EXPECT_FALSE(live.image(std::string(LiveIconProvider::calendarBundleID), 48, 2, true, clock.now()))
        << "the other platform's ids are nothing here";

    const auto day1 = live.image(std::string("org.gnome.Calendar"), 48, 2, true, clock.now());
    const auto minute1 = live.image(std::string("org.gnome.clocks"), 48, 2, true, clock.now());
    ASSERT_TRUE(day1 && minute1);
    clock.advance(20); // 23:59:30: the same minute, the same pictures
    EXPECT_EQ(live.image(std::string("org.gnome.clocks"), 48, 2, true, clock.now()), minute1);
    EXPECT_EQ(live.image(std::string("org.gnome.Calendar"), 48, 2, true, clock.now()), day1);
    clock.advance(40); // 00:00:10 the next day
    const auto minute2 = live.image(std::string("org.gnome.clocks"), 48, 2, true, clock.now());
    const auto day2 = live.image(std::string("org.gnome.Calendar"), 48, 2, true, clock.now());
    ASSERT_TRUE(minute2 && day2);
    EXPECT_NE(minute2->argb, minute1->argb) << "the clock shows the new minute";
    EXPECT_NE(day2->argb, day1->argb) << "the calendar shows the new day";
}

TEST(X11TimeEvents, ReplacingTheZoneFilePostsATimeZoneChange) {
    QTemporaryDir dir;
    const std::string zone = dir.path().toStdString() + "/localtime";
    std::ofstream(zone) << "zone one";
    NotificationCenter system, workspace;
    int zones = 0, others = 0;
    auto a = system.observe(SystemEvent::timeZoneChanged, nullptr, [&](const Notification&) { ++zones; });
    auto b = system.observe(SystemEvent::clockChanged, nullptr, [&](const Notification&) { ++others; });
    X11::X11TimeEvents events(system, workspace, zone);
    events.start();
    // As zone tools do: a new file renamed over the old one.
    std::ofstream(zone + ".new") << "zone two";
    ASSERT_EQ(std::rename((zone + ".new").c_str(), zone.c_str()), 0);
    EXPECT_TRUE(X11Test::waitUntil([&] { return zones == 1; }));
    // Another file of the folder is no zone change.
    std::ofstream(dir.path().toStdString() + "/hostname") << "box";
    X11Test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(zones, 1);
    EXPECT_EQ(others, 0);
    events.stop();
}

} // namespace

} // namespace X11TimeEventsTestFile
