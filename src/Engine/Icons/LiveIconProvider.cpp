/*
 * Answers a request for a live icon in three steps: find the app's kind, build a stamp from what
 * the picture would show, then reuse or draw the picture for the wanted pixel side. stamps_ and
 * images_ change together, since the drawings of a kind belong to its recorded stamp. stamp() and
 * draw() each derive their fields from the date, calendar and locale, so what draw() shows must
 * also be reflected in stamp(), or an outdated picture would be reused.
 */
#include "Engine/Icons/LiveIconProvider.h"

#include <QDateTime>
#include <cmath>

#include "Engine/Icons/IconImage.h"
#include "Engine/Icons/LiveIconDrawer.h"
#include "Engine/Icons/LiveIconText.h"

namespace {
QDateTime providerDateTime(double date, const LiveIconCalendar& calendar) {
    // Floor, unlike a plain cast, also rounds down before 1970: -0.0005 s becomes -1 ms and not 0.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date * 1000.0)), calendar.zone);
}
} // namespace

LiveIconProvider::LiveIconProvider(std::shared_ptr<const IconGlyphs> glyphs) : glyphs_(std::move(glyphs)) {}

LiveIconProvider::LiveApps LiveIconProvider::liveAppsOf(const std::vector<std::string>& calendars,
                                                        const std::vector<std::string>& clocks) {
    LiveApps out;
    for (const auto& id : calendars)
        out[id] = LiveIconKind::calendar;
    // Clocks are entered second, so an id in both lists becomes a clock.
    for (const auto& id : clocks)
        out[id] = LiveIconKind::clock;
    return out;
}

std::optional<LiveIconKind> LiveIconProvider::kindOf(const std::optional<std::string>& bundleID) const {
    if (!bundleID) return std::nullopt;
    const auto it = liveApps.find(*bundleID);
    if (it == liveApps.end()) return std::nullopt;
    return it->second;
}

std::string LiveIconProvider::stamp(LiveIconKind kind, double date, bool digital) const {
    const LiveIconCalendar cal = calendar();
    const QLocale loc = locale();
    const QDateTime dt = providerDateTime(date, cal);
    if (kind == LiveIconKind::calendar) {
        // An invalid date leaves the parts unspecified, and they are written as 0. The locale name
        // joins the stamp because the month and day texts are made with it.
        const auto parts = dt.isValid() ? cal.calendar.partsFromDate(dt.date()) : QCalendar::YearMonthDay{};
        const auto part = [](int v) { return std::to_string(v == QCalendar::Unspecified ? 0 : v); };
        return "cal|" + part(parts.year) + "-" + part(parts.month) + "-" + part(parts.day) + "|" +
               loc.name().toStdString();
    }
    if (digital) {
        // The hour format is part of the stamp, so switching it forces a redraw even if the digits
        // stay the same.
        const bool twelve = LiveIconText::uses12Hour(loc);
        const auto [h, m] = LiveIconText::hourMinute(date, cal, twelve);
        return std::string("dig|") + (twelve ? "12" : "24") + "|" + h + "|" + m;
    }
    const int hour = dt.isValid() ? dt.time().hour() : 0;
    const int minute = dt.isValid() ? dt.time().minute() : 0;
    // 3:20 and 15:20 both give "ana|3|20", as the dial looks the same for both.
    return "ana|" + std::to_string(hour % 12) + "|" + std::to_string(minute);
}

Platform::ImageRef LiveIconProvider::image(const std::optional<std::string>& bundleID, double pointSize,
                                           double scale, bool digital, double date) {
    const auto kind = kindOf(bundleID);
    if (!kind) return nullptr;
    const std::string current = stamp(*kind, date, digital);
    auto it = stamps_.find(*kind);
    // There is one stamp per kind, so changing between the digital and analog face also discards
    // the clock's drawings.
    if (it == stamps_.end() || it->second != current) {
        // A new minute or day frees every size drawn for the old one.
        images_[*kind].clear();
        stamps_[*kind] = current;
    }
    const int64_t px = IconImage::pixelSide(pointSize, scale);
    auto& drawings = images_[*kind];
    if (auto found = drawings.find(px); found != drawings.end()) return found->second;
    auto drawn = draw(*kind, pointSize, scale, digital, date);
    ++drawCount_;
    drawings[px] = drawn;
    return drawn;
}

Platform::ImageRef LiveIconProvider::draw(LiveIconKind kind, double pointSize, double scale, bool digital,
                                          double date) const {
    const LiveIconCalendar cal = calendar();
    const QLocale loc = locale();
    if (kind == LiveIconKind::calendar)
        return LiveIconDrawer::calendarImage(glyphs_.get(), LiveIconText::monthAbbreviation(date, cal, loc),
                                             LiveIconText::dayNumber(date, cal, loc), pointSize, scale);
    if (digital) {
        const auto [h, m] = LiveIconText::hourMinute(date, cal, LiveIconText::uses12Hour(loc));
        return LiveIconDrawer::digitalClockImage(glyphs_.get(), h, m, pointSize, scale);
    }
    const QDateTime dt = providerDateTime(date, cal);
    // An invalid date is drawn as 0:00, matching the zeros in its stamp.
    return LiveIconDrawer::analogClockImage(glyphs_.get(), dt.isValid() ? dt.time().hour() : 0,
                                            dt.isValid() ? dt.time().minute() : 0, pointSize, scale);
}

std::size_t LiveIconProvider::cachedCount(LiveIconKind kind) const {
    // Uses find because operator[] would insert an empty entry and cannot be called on a const
    // map.
    auto it = images_.find(kind);
    return it == images_.end() ? 0 : it->second.size();
}
