#pragma once
#include <QLocale>
#include <string>
#include <utility>

#include "Engine/Icons/LiveIconCalendar.h"

/// The texts drawn on the live icons. Dates are wall-clock seconds since 1970.
namespace LiveIconText {

/// Whether the locale's preferred hour format shows a day period (AM/PM).
bool uses12Hour(const QLocale& locale);

/// Two-digit hour and minute; in 12-hour form 00:xx and 12:xx show 12 and 13:xx shows 01.
std::pair<std::string, std::string> hourMinute(double date, const LiveIconCalendar& calendar,
                                               bool twelveHour);

/// The stand-alone abbreviated month name, trailing periods removed, upper-cased for the locale.
std::string monthAbbreviation(double date, const LiveIconCalendar& calendar, const QLocale& locale);

/// The day of the month in the locale's digits.
std::string dayNumber(double date, const LiveIconCalendar& calendar, const QLocale& locale);

} // namespace LiveIconText
