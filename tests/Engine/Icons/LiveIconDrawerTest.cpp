/*
 * Draws the live icons (calendar, digital and analog clock, shortcuts and group tile) and checks
 * them by reading pixels back. Most tests use 64 points at scale 2, a 128-pixel canvas, and take
 * their expected positions from tileRect(128), so a change to the tile geometry moves the
 * expectations with it. Coordinates run from the bottom left with y up, through iconPixelYUp. Text
 * is located by its centre of mass or its extent, because glyph shapes are not compared pixel by
 * pixel here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Icons/LiveIconDrawer.h"
#include "IconTestFonts.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace LiveIconDrawerTestFile {

namespace {
constexpr uint32_t kDrawerHandBlack = 0xFF000000u;
constexpr uint32_t kDrawerDial = 0xFFF5F5F8u;

// Centre of mass of the pixels that pass `keep`, y up; within the rectangle [x0,x1) x [y0,y1).
QPointF drawerCentroid(const Platform::Image& img, int x0, int y0, int x1, int y1,
                       const std::function<bool(uint32_t)>& keep) {
    // Adding 0.5 measures from pixel centres, so a single pixel at x 10 has its centre at 10.5.
    // With no matching pixel the result is (-1, -1), far enough from the expected positions to
    // fail the nearness checks.
    double sx = 0, sy = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (keep(iconPixelYUp(img, x, y))) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    return n > 0 ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}
// Only fully opaque pure white counts, so the blended edge pixels of a glyph do not take part in
// the centre of mass.
bool drawerIsWhite(uint32_t px) {
    return (px & 0xFFFFFF) == 0xFFFFFF && (px >> 24) == 0xFF;
}
} // namespace

TEST(LiveIconDrawer, TileAndSquircleGeometry) {
    // The tile is centred: 12.5 + 103 + 12.5 = 128.
    EXPECT_EQ(LiveIconDrawer::tileRect(128), (Rect{12.5, 12.5, 103, 103}));
    const QPainterPath path = LiveIconDrawer::shapePath({0, 0, 100, 100});
    // On a square of side 100 the corner curve meets the straight edge this far from the corner.
    // The path has to begin at that point on the edge y = 0.
    const double r = 30.94660194174757;
    EXPECT_NEAR(path.elementAt(0).x, r, 1e-9);
    EXPECT_NEAR(path.elementAt(0).y, 0, 1e-9);
    bool right = false, top = false;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        // One matching element is enough to set a flag: (100, r) on the right edge and (100 - r,
        // 100) on the edge y = 100. The order of the elements in between is left open.
        right |= std::abs(e.x - 100) < 1e-9 && std::abs(e.y - r) < 1e-9;
        top |= std::abs(e.x - (100 - r)) < 1e-9 && std::abs(e.y - 100) < 1e-9;
        // Symmetric under the swap of x and y: the mirrored point lies on the outline too.
        EXPECT_TRUE(path.boundingRect().contains(QPointF(e.y, e.x)));
    }
    EXPECT_TRUE(right);
    EXPECT_TRUE(top);
    EXPECT_TRUE(path.contains(QPointF(50, 50)));
    EXPECT_FALSE(path.contains(QPointF(1, 1))) << "the corner is cut";
}

TEST(LiveIconDrawer, EveryDrawingHasTheExactPixelSize) {
    // The drawing functions receive a raw pointer from this shared pointer, so it has to stay
    // alive until the last drawing is made.
    const auto glyphs = dejaVuIconGlyphs();
    ASSERT_TRUE(glyphs) << "fonts-dejavu-core is needed by the icon tests";
    // Pixel size is points times scale with a floor of one: 48 at 2 gives 96, 36 at 1.25 gives 45,
    // and 0.3 at 1 still gives 1.
    for (auto [points, scale, px] : {std::tuple{48.0, 2.0, 96}, {36.0, 1.25, 45}, {0.3, 1.0, 1}}) {
        for (const auto& img :
             {LiveIconDrawer::calendarImage(glyphs.get(), "MAR", "1", points, scale),
              LiveIconDrawer::digitalClockImage(glyphs.get(), "07", "05", points, scale),
              LiveIconDrawer::analogClockImage(glyphs.get(), 3, 0, points, scale),
              LiveIconDrawer::shortcutsImage(points, scale), LiveIconDrawer::groupImage({}, points, scale)}) {
            EXPECT_EQ(img->pixelWidth, px);
            EXPECT_EQ(img->pixelHeight, px);
            EXPECT_EQ(img->pointSize, (Size{points, points}));
        }
    }
}

TEST(LiveIconDrawer, AnalogHandsPointAtTheTime) {
    // The analog face is drawn without any glyphs, so a null pointer is accepted here.
    const auto img = LiveIconDrawer::analogClockImage(nullptr, 3, 0, 64, 2); // 128 px, tile 103 px
    const double W = 103, cx = 64, cy = 64;
    // Samples at a fifth and three tenths of the tile width from the centre: x = 64 + 20.6 gives
    // column 84, y = 64 + 30.9 gives row 94. The two checks after these sample the opposite side
    // at the same distances and must find bare dial, so neither hand may reach that far backwards.
    EXPECT_EQ(iconPixelYUp(*img, int(cx + 0.2 * W), int(cy)), kDrawerHandBlack) << "hour hand points right";
    EXPECT_EQ(iconPixelYUp(*img, int(cx), int(cy + 0.3 * W)), kDrawerHandBlack) << "minute hand points up";
    EXPECT_EQ(iconPixelYUp(*img, int(cx - 0.2 * W), int(cy)), kDrawerDial);
    EXPECT_EQ(iconPixelYUp(*img, int(cx), int(cy - 0.3 * W)), kDrawerDial);

    // 09:30: the hour hand halfway between 9 and 10 (285 degrees clockwise from 12).
    const auto half = LiveIconDrawer::analogClockImage(nullptr, 21, 30, 64, 2);
    // Hour 21 wraps to 9 and the 30 minutes add half an hour, so the hand stands at 9.5 twelfths
    // of a turn. The angle runs clockwise from 12 with y up, so sine gives x and cosine gives y:
    // the sample lands at about (44, 69).
    const double a = 2 * M_PI * 9.5 / 12;
    EXPECT_EQ(iconPixelYUp(*half, int(cx + std::sin(a) * 0.2 * W), int(cy + std::cos(a) * 0.2 * W)),
              kDrawerHandBlack);
    EXPECT_EQ(iconPixelYUp(*half, int(cx), int(cy - 0.3 * W)), kDrawerHandBlack) << "minute hand points down";
}

TEST(LiveIconDrawer, DigitalClockCentresHoursAboveMinutes) {
    const auto glyphs = dejaVuIconGlyphs();
    ASSERT_TRUE(glyphs);
    const auto img = LiveIconDrawer::digitalClockImage(glyphs.get(), "07", "05", 64, 2);
    const Rect t = LiveIconDrawer::tileRect(128);
    // The canvas is cut at half height, rows 64 to 127 for the hours and 0 to 63 for the minutes,
    // so neither text can pull the other's centre of mass. The expected heights are 12.5 + 0.72 *
    // 103 = 86.66 and 12.5 + 0.28 * 103 = 41.34.
    const QPointF hour = drawerCentroid(*img, 0, 64, 128, 128, drawerIsWhite);
    const QPointF minute = drawerCentroid(*img, 0, 0, 128, 64, drawerIsWhite);
    // Glyph ink is not symmetric, so the centre of mass sits within a few pixels of the box centre.
    EXPECT_NEAR(hour.y(), t.minY() + 0.72 * t.height, 3);
    EXPECT_NEAR(minute.y(), t.minY() + 0.28 * t.height, 3);
    EXPECT_NEAR(hour.x(), t.midX(), 3);
}

TEST(LiveIconDrawer, LongMonthShrinksOnceToTheAllowedWidth) {
    const auto glyphs = dejaVuIconGlyphs();
    ASSERT_TRUE(glyphs);
    const auto img = LiveIconDrawer::calendarImage(glyphs.get(), "SEPTEMBER", "30", 64, 2);
    const Rect t = LiveIconDrawer::tileRect(128);
    // The band covers the top of the tile: 115.5 - 31.64 = 83.86 is its lower edge. The scan takes
    // rows 85 to 112, staying clear of the blended rows at both edges.
    const double bandBottom = t.maxY() - 0.30714285714285716 * t.width;
    int minX = 128, maxX = -1;
    for (int y = int(bandBottom) + 2; y < int(t.maxY()) - 2; ++y)
        for (int x = 0; x < 128; ++x) {
            const uint32_t px = iconPixelYUp(*img, x, y);
            const int g = (px >> 8) & 0xFF; // the band is red; month text is near white
            // The comma joins both updates under the one condition; a semicolon in its place would
            // run the second for every pixel.
            if (g > 180) minX = std::min(minX, x), maxX = std::max(maxX, x);
        }
    // maxX keeps its start value of -1 when no text pixel was found, which would make the width
    // below meaningless.
    ASSERT_GE(maxX, 0);
    // Both ends are inclusive, hence the added 1. The allowed width is 0.66 * 103 = 67.98 pixels.
    EXPECT_NEAR(maxX - minX + 1, 0.66 * t.width, 3);
    EXPECT_NEAR((minX + maxX + 1) / 2.0, t.midX(), 2);
}

TEST(LiveIconDrawer, GroupTileFillsCellsFromTheTopLeft) {
    const auto colour = [](uint32_t c) { return Platform::Image::filled(4, 4, {4, 4}, c); };
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, yellow = 0xFFFFFF00u;
    const auto img = LiveIconDrawer::groupImage(
        {colour(red), colour(green), colour(blue), colour(yellow), colour(red)}, 64, 2);
    const Rect t = LiveIconDrawer::tileRect(128);
    // The padding is a tenth of the tile on each side, which leaves 82.4 pixels, and q is half a
    // cell, 20.6. Offsets q and 3q are therefore the cell centres: from 22.8 they give pixels 43
    // and 84. As y points up, 3q is the upper row.
    const double inner = t.width - 0.2 * t.width, q = inner / 4;
    const double x0 = t.minX() + 0.1 * t.width, y0 = t.minY() + 0.1 * t.width;
    EXPECT_EQ(iconPixelYUp(*img, int(x0 + q), int(y0 + 3 * q)), red);
    EXPECT_EQ(iconPixelYUp(*img, int(x0 + 3 * q), int(y0 + 3 * q)), green);
    EXPECT_EQ(iconPixelYUp(*img, int(x0 + q), int(y0 + q)), blue);
    EXPECT_EQ(iconPixelYUp(*img, int(x0 + 3 * q), int(y0 + q)), yellow) << "the fifth icon is ignored";

    const auto one = LiveIconDrawer::groupImage({colour(red)}, 64, 2);
    // With one icon only the top left cell is filled. The bottom right sample must be neither red
    // nor fully opaque.
    EXPECT_EQ(iconPixelYUp(*one, int(x0 + q), int(y0 + 3 * q)), red);
    EXPECT_NE(iconPixelYUp(*one, int(x0 + 3 * q), int(y0 + q)), red);
    EXPECT_LT(iconPixelYUp(*one, int(x0 + 3 * q), int(y0 + q)) >> 24, 0xFFu)
        << "an empty cell shows the translucent tile";
}

TEST(LiveIconDrawer, TileCastsASoftShadowDownward) {
    const auto img = LiveIconDrawer::shortcutsImage(64, 2);
    const Rect t = LiveIconDrawer::tileRect(128);
    // Rows 11 and 116 lie just outside the tile, which spans 12.5 to 115.5, so what shows there is
    // shadow and not tile.
    const uint32_t below = iconPixelYUp(*img, 64, int(t.minY()) - 1);
    const uint32_t above = iconPixelYUp(*img, 64, int(t.maxY()) + 1);
    EXPECT_GT(below >> 24, 0u);
    EXPECT_GT(below >> 24, above >> 24);
    EXPECT_EQ(iconPixelYUp(*img, 0, 0), 0u) << "the canvas corner stays clear";
}

} // namespace LiveIconDrawerTestFile
