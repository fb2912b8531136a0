/*
 * Turns a time in seconds, read in a calendar's time zone, into the short strings drawn on the
 * live icons. The hour, month and day texts share one conversion to a date-time, so they agree on
 * the zone, and each has its own answer for a time that conversion cannot represent. The test for
 * 12-hour style reads only the locale, and its result suits the flag hourMinute takes. Nothing is
 * kept between calls.
 */
#include "Engine/Icons/LiveIconText.h"

#include <QDateTime>
#include <cmath>
#include <cstdio>

namespace LiveIconText {

namespace {
QDateTime liveTextDateTime(double date, const LiveIconCalendar& calendar) {
    // Rounding down rather than toward zero keeps times before 1970 on their own side of a
    // boundary: -0.0005 s becomes -1 ms, not 0.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date * 1000.0)), calendar.zone);
}
std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}
} // namespace

bool uses12Hour(const QLocale& locale) {
    // The locale's short time format names its hour style; "A"/"a" (outside quoted text) is a day
    // period.
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // A doubled quote flips this twice and so leaves it as it was.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
            return true;
    }
    return false;
}

std::pair<std::string, std::string> hourMinute(double date, const LiveIconCalendar& calendar,
                                               bool twelveHour) {
    const QDateTime dt = liveTextDateTime(date, calendar);
    // An invalid time reads as midnight, 12:00 or 00:00 by style.
    int hour = dt.isValid() ? dt.time().hour() : (twelveHour ? 12 : 0);
    const int minute = dt.isValid() ? dt.time().minute() : 0;
    if (twelveHour) {
        // Hour 0 and hour 12 both give 0 here and become 12; 13 gives 1 and 23 gives 11.
        hour %= 12;
        if (hour == 0) hour = 12;
    }
    return {twoDigits(hour), twoDigits(minute)};
}

std::string monthAbbreviation(double date, const LiveIconCalendar& calendar, const QLocale& locale) {
    const QDateTime dt = liveTextDateTime(date, calendar);
    if (!dt.isValid()) return {};
    // Month and year are the calendar's own numbers, which need not match the Gregorian ones.
    const auto parts = calendar.calendar.partsFromDate(dt.date());
    QString name =
        calendar.calendar.standaloneMonthName(locale, parts.month, parts.year, QLocale::ShortFormat);
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return locale.toUpper(name).toStdString();
}

std::string dayNumber(double date, const LiveIconCalendar& calendar, const QLocale& locale) {
    const QDateTime dt = liveTextDateTime(date, calendar);
    const int day = dt.isValid() ? dt.date().day(calendar.calendar) : 0;
    QLocale plain = locale;
    // Set on a copy, so the caller's locale keeps its own number options.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = plain.toString(day);
    return text.isEmpty() ? std::to_string(day) : text.toStdString();
}

} // namespace LiveIconText
