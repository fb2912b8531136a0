/*
 * Converts epoch seconds to local time, finds the next minute or day boundary there and converts
 * it back. A boundary is accepted only if it lies after `after`; otherwise a fixed step is added,
 * so a caller that waits for the result does not wake at once.
 */
#include "Engine/Icons/LiveIconSchedule.h"

#include <QDateTime>
#include <cmath>

namespace LiveIconSchedule {

namespace {
QDateTime scheduleDateTime(double seconds, const LiveIconCalendar& calendar) {
    const auto ms = static_cast<qint64>(std::floor(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms, calendar.zone);
}
double scheduleSeconds(const QDateTime& dt) {
    return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0;
}
} // namespace

double nextMinute(double after, const LiveIconCalendar& calendar) {
    const QDateTime dt = scheduleDateTime(after, calendar);
    if (dt.isValid()) {
        // Offsets of whole seconds exist (old local mean times), so cut the local time, not the epoch.
        const QTime t = dt.time();
        const QDateTime start(dt.date(), QTime(t.hour(), t.minute()), calendar.zone);
        if (start.isValid()) {
            const double end = scheduleSeconds(start) + 60.0;
            // When clocks go back a local minute occurs twice, and the rebuilt start may be the
            // other one, hence this check.
            if (end > after) return end;
        }
    }
    return after + 60.0;
}

double nextDay(double after, const LiveIconCalendar& calendar) {
    const QDateTime dt = scheduleDateTime(after, calendar);
    if (dt.isValid()) {
        // startOfDay gives the day's first existing moment, as some zones skip midnight at a
        // shift.
        const QDateTime midnight = dt.date().addDays(1).startOfDay(calendar.zone);
        if (midnight.isValid()) {
            const double end = scheduleSeconds(midnight);
            if (end > after) return end;
        }
    }
    return after + 3600.0;
}

} // namespace LiveIconSchedule
