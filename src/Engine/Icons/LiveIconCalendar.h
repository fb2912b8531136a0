#pragma once
#include <QCalendar>
#include <QTimeZone>

/// The calendar that live icons and their ticker reckon dates in: a calendar system and a time
/// zone. Dates are wall-clock seconds since 1970, as the platform clock gives them.
struct LiveIconCalendar {
    QCalendar calendar; // Gregorian unless set
    QTimeZone zone = QTimeZone::systemTimeZone();

    /// The user's calendar as it stands now; read afresh so that a change of zone is followed.
    static LiveIconCalendar current() { return LiveIconCalendar{QCalendar(), QTimeZone::systemTimeZone()}; }
};
