/*
 * Checks when the live icons have to be redrawn. LiveIconSchedule computes the next local minute
 * or midnight as wall time, and LiveIconTicker keeps one timer for the nearest moment the shown
 * icons need, calling onTick and arming again after it. The ticker tests run on a virtual clock
 * and a manual run loop, so time passes only through advance. Ticks come shortly after the
 * boundary, which is why the tests probe just before and just after that point.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "Engine/Icons/LiveIconSchedule.h"
#include "Engine/Icons/LiveIconTicker.h"
#include "Platform/Doubles/ManualRunLoop.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace LiveIconScheduleTestFile {

namespace {
LiveIconCalendar zoned(const char* zone) {
    LiveIconCalendar c;
    c.zone = QTimeZone(QByteArray(zone));
    return c;
}
// Wall time of a local date and time in a zone.
double local(int y, int mo, int d, int h, int mi, double s, const LiveIconCalendar& c) {
    // The seconds are split into a whole part and rounded milliseconds: 59.5 becomes 59 and 500.
    const QDateTime dt(QDate(y, mo, d), QTime(h, mi, int(s), int((s - int(s)) * 1000 + 0.5)), c.zone);
    return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0;
}
} // namespace

TEST(LiveIconSchedule, NextMinuteAndNextDay) {
    const auto berlin = zoned("Europe/Berlin");
    EXPECT_DOUBLE_EQ(LiveIconSchedule::nextMinute(local(2027, 3, 1, 10, 41, 59.5, berlin), berlin),
                     local(2027, 3, 1, 10, 42, 0, berlin));
    EXPECT_DOUBLE_EQ(LiveIconSchedule::nextMinute(local(2027, 3, 1, 10, 42, 0, berlin), berlin),
                     local(2027, 3, 1, 10, 43, 0, berlin))
        << "a time on the boundary waits for the next one";
    EXPECT_DOUBLE_EQ(LiveIconSchedule::nextDay(local(2027, 3, 1, 23, 10, 0, berlin), berlin),
                     local(2027, 3, 2, 0, 0, 0, berlin));
    // Kathmandu is 5:45 ahead of UTC: local minutes and midnights are not UTC's.
    const auto kathmandu = zoned("Asia/Kathmandu");
    // 23:59:30 local time is 18:14:30 in UTC. The next local minute is also the next local
    // midnight, so both answers are 30 seconds away.
    const double t = local(2027, 3, 1, 23, 59, 30, kathmandu);
    EXPECT_DOUBLE_EQ(LiveIconSchedule::nextDay(t, kathmandu), t + 30);
    EXPECT_DOUBLE_EQ(LiveIconSchedule::nextMinute(t, kathmandu), t + 30);
}

TEST(LiveIconSchedule, MidnightOnADaylightSavingDayIsTheRealOne) {
    // Santiago moves its clocks at midnight: on 2027-09-05 the day starts at 01:00 local time.
    const auto santiago = zoned("America/Santiago");
    const double evening = local(2027, 9, 4, 22, 0, 0, santiago);
    // The clocks jump from midnight to 01:00, so only two real hours lie between 22:00 and the
    // start of the new day. Asking for a midnight that does not exist, or adding a fixed day
    // length, would miss this moment.
    const double next = LiveIconSchedule::nextDay(evening, santiago);
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(qint64(next * 1000), santiago.zone);
    EXPECT_EQ(dt.date(), QDate(2027, 9, 5));
    EXPECT_EQ(dt.time(), QTime(1, 0)) << "the day begins at the first moment that exists";
    EXPECT_EQ(next - evening, 7200.0);
}

namespace {
// A ticker with its surroundings: the loop runs on the virtual clock, and two notifications stand
// for a zone change and a wake. The ticker is declared after the clock, loop and centre it refers
// to, so it is destroyed before them. The calendar hook reads the member at each call, which lets
// a test change the zone later.
struct TickerWorld {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    Platform::NotificationCenter center;
    LiveIconTicker ticker{loop, clock, {{&center, "zone"}, {&center, "wake"}}};
    int ticks = 0;
    TickerWorld(double wall, const LiveIconCalendar& cal) {
        clock.setNow(wall);
        ticker.calendar = [this] { return calendar; };
        ticker.onTick = [this] { ++ticks; };
        calendar = cal;
    }
    LiveIconCalendar calendar;
};
} // namespace

TEST(LiveIconTicker, TicksAtEachNextMinutePastTheBoundary) {
    const auto utc = zoned("UTC");
    TickerWorld w(local(2027, 3, 1, 10, 41, 59.5, utc), utc);
    // start only installs the observers. A timer appears once setShown, with the clock first and
    // the calendar second, says that something is visible.
    w.ticker.start();
    EXPECT_EQ(w.loop.pendingTimerCount(), 0u) << "starting arms nothing";
    w.ticker.setShown(true, false);
    // From 10:41:59.5 this reaches 10:42:00.09, still too early. The tick is due between 0.09 and
    // 0.11 seconds past the minute, so a timer that fires slightly early cannot redraw the old
    // minute.
    w.loop.advance(0.59);
    EXPECT_EQ(w.ticks, 0);
    w.loop.advance(0.02); // 10:42:00.11
    EXPECT_EQ(w.ticks, 1);
    w.loop.advance(59.98); // 10:43:00.09
    EXPECT_EQ(w.ticks, 1);
    w.loop.advance(0.02);
    EXPECT_EQ(w.ticks, 2);
    // The tick armed exactly one timer for the next minute.
    EXPECT_EQ(w.loop.pendingTimerCount(), 1u);
}

TEST(LiveIconTicker, CalendarAloneWakesAtMidnightAndNothingShownMeansNoTimer) {
    const auto utc = zoned("UTC");
    TickerWorld w(local(2027, 3, 1, 23, 10, 0, utc), utc);
    w.ticker.start();
    w.ticker.setShown(false, true);
    // Fifty minutes reach midnight exactly, and 0.05 is still inside the delay after it. The 0.1
    // that follows passes it.
    w.loop.advance(50 * 60 + 0.05);
    EXPECT_EQ(w.ticks, 0);
    w.loop.advance(0.1);
    EXPECT_EQ(w.ticks, 1);
    w.ticker.setShown(false, false);
    EXPECT_EQ(w.loop.pendingTimerCount(), 0u);
    EXPECT_FALSE(w.ticker.isTimerArmed());
    w.center.post("wake");
    w.loop.advance(3 * 86400.0);
    EXPECT_EQ(w.ticks, 1) << "nothing shown: no tick, not even on wake";
}

TEST(LiveIconTicker, RepeatedShowKeepsTheArmedTimer) {
    const auto utc = zoned("UTC");
    TickerWorld w(local(2027, 3, 1, 10, 0, 10, utc), utc);
    // The ticker is not started here: the timer depends on what is shown, and the observers are
    // only needed for system events.
    w.ticker.setShown(true, false);
    w.loop.advance(30);
    w.ticker.setShown(true, false); // a later bar update must not push the tick back
    // 10 + 30 + 20.2 seconds is 10:01:00.2, just past the first tick. A timer armed again from a
    // full minute at the second call would not have fired yet.
    w.loop.advance(20.2);
    EXPECT_EQ(w.ticks, 1);
    EXPECT_EQ(w.loop.pendingTimerCount(), 1u);
}

TEST(LiveIconTicker, ZoneChangeTicksAtOnceAndReArmsFromTheNewLocalTime) {
    const auto utc = zoned("UTC");
    TickerWorld w(local(2027, 3, 1, 10, 0, 10, utc), utc);
    w.ticker.start();
    w.ticker.start(); // installs its observers once
    EXPECT_EQ(w.center.observerCount("zone"), 1u);
    w.ticker.setShown(false, true);
    w.calendar = zoned("Asia/Kathmandu"); // 15:45:10 there; midnight is 8:14:50 away
    w.center.post("zone");
    // The tick comes from the notification itself, before the loop has advanced at all.
    EXPECT_EQ(w.ticks, 1);
    w.loop.advance(8 * 3600 + 14 * 60 + 50 + 0.05);
    EXPECT_EQ(w.ticks, 1);
    w.loop.advance(0.1);
    EXPECT_EQ(w.ticks, 2);
}

TEST(LiveIconTicker, AHookThatReArmsIsNotFollowedByASecondArming) {
    const auto utc = zoned("UTC");
    TickerWorld w(local(2027, 3, 1, 10, 0, 59.9, utc), utc);
    // This hook changes what is shown while the ticker is still handling its timer. The ticker
    // must notice that a timer is already armed when the hook returns, or a second one would be
    // left running.
    w.ticker.onTick = [&] {
        ++w.ticks;
        w.ticker.setShown(false, true); // the clock went away: only the calendar remains
    };
    w.ticker.setShown(true, false);
    w.loop.advance(0.3);
    EXPECT_EQ(w.ticks, 1);
    EXPECT_EQ(w.loop.pendingTimerCount(), 1u);
    // Two more minutes pass. A leftover minute timer would have ticked in that time.
    w.loop.advance(120);
    EXPECT_EQ(w.ticks, 1) << "the one timer waits for midnight";
}

TEST(LiveIconTicker, StopAndDestructionEndEverything) {
    const auto utc = zoned("UTC");
    TickerWorld w(local(2027, 3, 1, 10, 0, 0, utc), utc);
    w.ticker.start();
    w.ticker.setShown(true, true);
    // Stopping forgets what was shown, removes the observers and cancels the timer, so the two
    // minutes below stay silent.
    w.ticker.stop();
    EXPECT_FALSE(w.ticker.clockShown());
    EXPECT_EQ(w.center.observerCount("wake"), 0u);
    w.loop.advance(120);
    EXPECT_EQ(w.ticks, 0);

    auto owned =
        std::make_unique<LiveIconTicker>(w.loop, w.clock, std::vector<LiveIconTicker::SystemEvent>{});
    // The ticker is destroyed while its own timer callback is on the stack, so it must not touch
    // its members once the hook has returned. Arming the next timer there would use freed memory.
    owned->onTick = [&] { owned.reset(); }; // the owner drops the ticker inside its hook
    owned->setShown(true, false);
    w.loop.advance(61);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(w.loop.pendingTimerCount(), 0u);
}

} // namespace LiveIconScheduleTestFile
