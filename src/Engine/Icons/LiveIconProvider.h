#pragma once
#include <QLocale>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Image.h"
#include "Engine/Icons/IconGlyphs.h"
#include "Engine/Icons/LiveIconCalendar.h"
#include "Engine/Icons/LiveIconKind.h"

/// Draws the live Calendar and Clock icons and keeps the drawings of the current minute or day,
/// one per pixel size, so that bar refreshes within it draw nothing. Knows nothing of timers: the
/// ticker tells the owner when to ask again. Main thread only.
class LiveIconProvider {
  public:
    /// The apps whose icons are drawn live where the platform names no others, by bundle id.
    static constexpr const char* calendarBundleID = "com.apple.iCal";
    static constexpr const char* clockBundleID = "com.apple.clock";
    /// Which apps are drawn live, and as what.
    using LiveApps = std::map<std::string, LiveIconKind>;
    static LiveApps liveAppsOf(const std::vector<std::string>& calendars,
                               const std::vector<std::string>& clocks);
    LiveApps liveApps = liveAppsOf({calendarBundleID}, {clockBundleID});

    /// `glyphs` sets the texts; without it the icons are drawn without text.
    explicit LiveIconProvider(std::shared_ptr<const IconGlyphs> glyphs);

    /// Read afresh for every stamp and drawing; by default the user's current calendar and locale.
    std::function<LiveIconCalendar()> calendar = [] { return LiveIconCalendar::current(); };
    std::function<QLocale()> locale = [] { return QLocale(); };

    /// The live icon of the app at `date` (seconds since 1970), or null when the app has none.
    /// `digital` picks the digital clock face; the calendar ignores it.
    Platform::ImageRef image(const std::optional<std::string>& bundleID, double pointSize, double scale,
                             bool digital, double date);

    /// Changes exactly when the icon's picture must change.
    std::string stamp(LiveIconKind kind, double date, bool digital) const;

    /// The live kind of an app of `liveApps`; none for every other app (ids compare exactly).
    std::optional<LiveIconKind> kindOf(const std::optional<std::string>& bundleID) const;

    int64_t drawCount() const { return drawCount_; }
    /// Drawings kept for `kind` (of its current stamp).
    std::size_t cachedCount(LiveIconKind kind) const;

  private:
    Platform::ImageRef draw(LiveIconKind kind, double pointSize, double scale, bool digital,
                            double date) const;

    std::shared_ptr<const IconGlyphs> glyphs_;
    std::map<LiveIconKind, std::map<int64_t, Platform::ImageRef>> images_; // by pixel side, of stamps_[kind]
    std::map<LiveIconKind, std::string> stamps_;
    int64_t drawCount_ = 0;
};
