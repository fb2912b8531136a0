#include <gtest/gtest.h>

#include "Engine/Bar/RecentStackIcon.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace RecentStackIconTestFile {

namespace {

constexpr uint32_t stackRed = 0xffff0000;
constexpr uint32_t stackGreen = 0xff00ff00;
constexpr uint32_t stackBlue = 0xff0000ff;

Platform::ImageRef stackSolid(uint32_t colour) {
    return Platform::Image::filled(64, 64, {32, 32}, colour);
}

// Rows run top to bottom; `yUp` counts from the canvas bottom, as the fan is described.
uint32_t stackPixel(const Platform::Image& img, int x, int yUp) {
    return img.argb[static_cast<size_t>((img.pixelHeight - 1 - yUp) * img.pixelWidth + x)];
}

// Which of red, green and blue a pixel shows, allowing for the smoothing of a turned icon; '?' for
// anything else.
char stackHue(uint32_t p) {
    const uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (a < 0xf0) return '?';
    if (r > 0xf0 && g < 0x10 && b < 0x10) return 'r';
    if (g > 0xf0 && r < 0x10 && b < 0x10) return 'g';
    if (b > 0xf0 && r < 0x10 && g < 0x10) return 'b';
    return '?';
}

} // namespace

TEST(RecentStackIcon, OneIconUprightBelowTheCentre) {
    const auto img = RecentStackIcon::makeImage({stackSolid(stackRed)});
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth, 256);
    EXPECT_EQ(img->pixelHeight, 256);
    EXPECT_EQ(img->pointSize, (Size{128, 128}));
    // The icon covers x 30.72…225.28 and y 12.8…207.36 (y up).
    EXPECT_EQ(stackPixel(*img, 128, 110), stackRed);
    EXPECT_EQ(stackPixel(*img, 32, 14), stackRed);
    EXPECT_EQ(stackPixel(*img, 224, 206), stackRed);
    // Outside it only the soft shadow, stronger below the icon than above it.
    const uint32_t left = stackPixel(*img, 29, 110);
    EXPECT_EQ(left & 0x00ffffff, 0u);
    EXPECT_GT(left >> 24, 0u);
    EXPECT_LT(left >> 24, 0x60u);
    EXPECT_GT(stackPixel(*img, 128, 11) >> 24, stackPixel(*img, 128, 209) >> 24);
    EXPECT_EQ(stackPixel(*img, 5, 250), 0u);
}

TEST(RecentStackIcon, LaterIconsFanOutBehindTheFirst) {
    const auto img = RecentStackIcon::makeImage(
        {stackSolid(stackRed), stackSolid(stackGreen), stackSolid(stackBlue), stackSolid(0xffffffff)});
    // The first stays on top in the middle.
    EXPECT_EQ(stackHue(stackPixel(*img, 128, 110)), 'r');
    // The second peeks out above it on the right, the third higher on the left.
    EXPECT_EQ(stackHue(stackPixel(*img, 170, 212)), 'g');
    EXPECT_EQ(stackHue(stackPixel(*img, 41, 213)), 'b');
    // A fourth icon is not drawn.
    for (uint32_t p : img->argb)
        ASSERT_NE(p, 0xffffffffu);
}

TEST(RecentStackIcon, NoIconsGiveAnEmptyPicture) {
    const auto img = RecentStackIcon::makeImage({});
    EXPECT_EQ(img->pointSize, (Size{128, 128}));
    for (uint32_t p : img->argb)
        ASSERT_EQ(p, 0u);
}

} // namespace RecentStackIconTestFile
