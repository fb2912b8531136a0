#pragma once
#include "Engine/Icons/LiveIconCalendar.h"

/// When the live icons' pictures next change.
namespace LiveIconSchedule {

/// The end of the minute holding `after` (seconds since 1970), else `after` + 60 s.
double nextMinute(double after, const LiveIconCalendar& calendar);

/// The next local midnight after `after`, daylight-saving shifts included, else `after` + 3600 s
/// (a missed midnight is caught by the day-changed event).
double nextDay(double after, const LiveIconCalendar& calendar);

} // namespace LiveIconSchedule
