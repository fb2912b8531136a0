/*
 * Checks the provider that draws the calendar and clock icons for a given moment, and the text
 * helpers that supply its words and digits. A request carries a bundle id, size, scale, digital
 * flag and time; the time becomes a stamp in the current calendar and locale, and a drawing is
 * reused while its stamp, size and scale stay the same. The tests follow this through drawCount,
 * cachedCount and the stamps, then pin the finished pixels by checksum with a fixed font, zone and
 * locale.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QImage>

#include "Engine/Icons/LiveIconProvider.h"
#include "Engine/Icons/LiveIconText.h"
#include "IconTestFonts.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace LiveIconProviderTestFile {

namespace {
LiveIconCalendar providerZone(const char* zone) {
    LiveIconCalendar c;
    c.zone = QTimeZone(QByteArray(zone));
    return c;
}
// Whole milliseconds divided by 1000: the provider takes its time as seconds since the epoch, in a
// double.
double providerUtc(int y, int mo, int d, int h, int mi) {
    return static_cast<double>(
               QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toMSecsSinceEpoch()) /
           1000;
}

// The provider reads its calendar and locale through hooks that refer to the fixture's own
// members. A test can therefore assign cal or loc and see the change on the next call. The hooks
// hold the fixture's address, so it must not be copied or moved after construction.
struct ProviderFixture {
    LiveIconCalendar cal = providerZone("UTC");
    QLocale loc{QLocale::English, QLocale::UnitedStates};
    LiveIconProvider provider{dejaVuIconGlyphs()};
    ProviderFixture() {
        provider.calendar = [this] { return cal; };
        provider.locale = [this] { return loc; };
    }
};
constexpr const char* kCal = LiveIconProvider::calendarBundleID;
constexpr const char* kClock = LiveIconProvider::clockBundleID;
} // namespace

TEST(LiveIconProvider, OnlyTheCalendarAndClockAreLive) {
    ProviderFixture f;
    const double t = providerUtc(2027, 3, 1, 10, 0);
    // No id, an empty id and ids other than the two constants all give null. The comparison is
    // exact, which the all lower-case id tests.
    for (const std::optional<std::string>& id :
         {std::optional<std::string>{}, std::optional<std::string>(""),
          std::optional<std::string>("com.apple.ical"), std::optional<std::string>("com.example.mail")})
        EXPECT_EQ(f.provider.image(id, 48, 2, false, t), nullptr) << id.value_or("<none>");
    EXPECT_NE(f.provider.image(std::string(kCal), 48, 2, false, t), nullptr);
    EXPECT_NE(f.provider.image(std::string(kClock), 48, 2, false, t), nullptr);
}

TEST(LiveIconProvider, DrawsEachSizeOncePerMinuteAndForgetsTheOldMinute) {
    ProviderFixture f;
    // The time sits exactly on a minute, so t + 59 is still 10:41 and t + 60 is the first moment
    // of 10:42.
    const double t = providerUtc(2027, 3, 1, 10, 41);
    const auto a = f.provider.image(std::string(kClock), 48, 2, false, t);
    // Another size is a drawing of its own, but both belong to the same minute and stay cached
    // side by side.
    const auto b = f.provider.image(std::string(kClock), 36, 2, false, t + 10);
    EXPECT_EQ(f.provider.drawCount(), 2);
    EXPECT_EQ(f.provider.image(std::string(kClock), 48, 2, false, t + 59), a);
    EXPECT_EQ(f.provider.image(std::string(kClock), 36, 2, false, t + 30), b);
    EXPECT_EQ(f.provider.drawCount(), 2);
    f.provider.image(std::string(kCal), 48, 2, false, t);
    // Drawing 3 was the calendar and drawing 4 is the clock at 10:42. Its new stamp drops both
    // sizes from 10:41, which leaves one clock entry.
    f.provider.image(std::string(kClock), 48, 2, false, t + 60);
    EXPECT_EQ(f.provider.drawCount(), 4);
    EXPECT_EQ(f.provider.cachedCount(LiveIconKind::clock), 1u) << "the old minute's drawings are gone";
    EXPECT_EQ(f.provider.cachedCount(LiveIconKind::calendar), 1u) << "the other kind is untouched";
    f.provider.image(std::string(kClock), 48, 2, true, t + 60); // digital: another stamp
    EXPECT_EQ(f.provider.drawCount(), 5);
    // 0.2 points at scale 1 would round to zero pixels; the side is raised to 1.
    EXPECT_EQ(f.provider.image(std::string(kClock), 0.2, 1, false, t)->pixelWidth, 1);
}

TEST(LiveIconProvider, Stamps) {
    ProviderFixture f;
    const double t = providerUtc(2027, 3, 1, 15, 15);
    // The calendar stamp holds the local date and the locale. The last argument asks for a digital
    // clock and has no effect on it, as the false in the German check below shows.
    EXPECT_EQ(f.provider.stamp(LiveIconKind::calendar, t, true), "cal|2027-3-1|en_US");
    EXPECT_EQ(f.provider.stamp(LiveIconKind::clock, t, false), "ana|3|15");
    EXPECT_EQ(f.provider.stamp(LiveIconKind::clock, providerUtc(2027, 3, 1, 3, 15), false), "ana|3|15")
        << "03:15 and 15:15 share one analog face";
    // The digital stamp records the 12 or 24 hour choice beside the padded texts. 15:15 is
    // therefore 03 in the US locale and 15 in the German one.
    EXPECT_EQ(f.provider.stamp(LiveIconKind::clock, t, true), "dig|12|03|15");
    f.loc = QLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(f.provider.stamp(LiveIconKind::clock, t, true), "dig|24|15|15");
    EXPECT_EQ(f.provider.stamp(LiveIconKind::calendar, t, false), "cal|2027-3-1|de_DE");
}

TEST(LiveIconText, HourMinuteAndMonth) {
    const auto utc = providerZone("UTC");
    // Five past midnight reads 12:05 on a 12 hour clock and 00:05 on a 24 hour one. Hours and
    // minutes are both padded to two digits, so 13:07 becomes 01 and 07.
    EXPECT_EQ(LiveIconText::hourMinute(providerUtc(2027, 1, 1, 0, 5), utc, true),
              (std::pair<std::string, std::string>{"12", "05"}));
    EXPECT_EQ(LiveIconText::hourMinute(providerUtc(2027, 1, 1, 0, 5), utc, false),
              (std::pair<std::string, std::string>{"00", "05"}));
    EXPECT_EQ(LiveIconText::hourMinute(providerUtc(2027, 1, 1, 13, 7), utc, true),
              (std::pair<std::string, std::string>{"01", "07"}));
    const double march = providerUtc(2027, 3, 1, 12, 0);
    // The abbreviation follows the locale's language and is put in capitals. This must work on
    // whole characters and not on bytes, since the French case below has an accented letter.
    EXPECT_EQ(LiveIconText::monthAbbreviation(march, utc, QLocale(QLocale::English, QLocale::UnitedStates)),
              "MAR");
    // French abbreviates with a trailing period ("févr."), which goes.
    EXPECT_EQ(LiveIconText::monthAbbreviation(providerUtc(2027, 2, 1, 12, 0), utc,
                                              QLocale(QLocale::French, QLocale::France)),
              "FÉVR");
    // The day number is written in the locale's own digits, here the Arabic-Indic one.
    EXPECT_EQ(LiveIconText::dayNumber(march, utc, QLocale(QLocale::Arabic, QLocale::Egypt)), "١");
    EXPECT_TRUE(LiveIconText::uses12Hour(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_FALSE(LiveIconText::uses12Hour(QLocale(QLocale::German, QLocale::Germany)));
}

// One fixed moment drawn in two time zones: a deterministic render (fixed font, calendar and
// locale) whose pixels are pinned by checksum. A change of look must update the checksums on
// purpose; set TAVRELIN_ICON_GOLDEN_DIR to write the PNGs for a person to look at.
TEST(LiveIconProvider, FixedMomentInTwoTimeZones) {
    const double moment = providerUtc(2027, 3, 1, 23, 30); // Tokyo: 2 March, 08:30
    struct Row {
        const char* zone;
        const char* calendarStamp;
        const char* clockStamp;
        uint64_t calendarSum, analogSum, digitalSum;
    };
    // The half past eleven evening in UTC is already the next day in Tokyo, nine hours ahead. The
    // two rows therefore differ in the calendar's day and in the clock's hour, and a zone ignored
    // by either drawing would show.
    const Row rows[] = {
        {"UTC", "cal|2027-3-1|en_US", "ana|11|30", 15837974288137657324ull, 7294007855170294885ull,
         3003126354794534312ull},
        {"Asia/Tokyo", "cal|2027-3-2|en_US", "ana|8|30", 6079177814807489045ull, 16337006052790722514ull,
         215657119701542917ull},
    };
    const char* dir = std::getenv("TAVRELIN_ICON_GOLDEN_DIR");
    for (const auto& r : rows) {
        // A new fixture for each zone starts with an empty cache, so no drawing can carry over
        // from the row before.
        ProviderFixture f;
        f.cal = providerZone(r.zone);
        EXPECT_EQ(f.provider.stamp(LiveIconKind::calendar, moment, false), r.calendarStamp);
        EXPECT_EQ(f.provider.stamp(LiveIconKind::clock, moment, false), r.clockStamp);
        // The stamps were checked first. A wrong stamp then points to the time or locale, while a
        // wrong checksum under a right stamp points to the drawing.
        const auto cal = f.provider.image(std::string(kCal), 48, 2, false, moment);
        const auto analog = f.provider.image(std::string(kClock), 48, 2, false, moment);
        const auto digital = f.provider.image(std::string(kClock), 48, 2, true, moment);
        EXPECT_EQ(iconPixelChecksum(*cal), r.calendarSum) << r.zone << " calendar";
        EXPECT_EQ(iconPixelChecksum(*analog), r.analogSum) << r.zone << " analog";
        EXPECT_EQ(iconPixelChecksum(*digital), r.digitalSum) << r.zone << " digital";
        // Without the environment variable the pointer is null and no file is written.
        if (dir) {
            const auto save = [&](const Platform::ImageRef& img, const char* what) {
                // This QImage constructor wraps the pixel buffer without copying it, so img must
                // outlive q. The rows are packed 32-bit pixels, which already meets the four-byte
                // row alignment QImage expects.
                QImage q(reinterpret_cast<const uchar*>(img->argb.data()), img->pixelWidth, img->pixelHeight,
                         QImage::Format_ARGB32_Premultiplied);
                // A zone name such as Asia/Tokyo contains a slash that would be taken for a
                // folder, so it is replaced: Asia-Tokyo-calendar.png.
                q.save(QDir(dir).filePath(QString("%1-%2.png").arg(QString(r.zone).replace('/', '-'), what)));
            };
            save(cal, "calendar");
            save(analog, "analog");
            save(digital, "digital");
        }
    }
}

} // namespace LiveIconProviderTestFile
