#include <gtest/gtest.h>

#include "Platform/Support/OwnAppIcon.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace OwnAppIconTestFile {

uint32_t pixel(const Platform::Image& image, double fx, double fy) {
    const int x = static_cast<int>(fx * image.pixelWidth), y = static_cast<int>(fy * image.pixelHeight);
    return image
        .argb[static_cast<size_t>(y) * static_cast<size_t>(image.pixelWidth) + static_cast<size_t>(x)];
}

TEST(OwnAppIcon, IsDrawnFromItsVectorSourceAtEverySize) {
    for (int side : {16, 64, 256}) {
        SCOPED_TRACE(side);
        const auto icon = Platform::ownAppIcon(side, side / 2.0);
        ASSERT_TRUE(icon) << "Qt's SVG image plugin draws it";
        EXPECT_EQ(icon->pixelWidth, side);
        EXPECT_EQ(icon->pixelHeight, side);
        EXPECT_EQ(icon->pointSize, (Size{side / 2.0, side / 2.0}));
        EXPECT_EQ(pixel(*icon, 0, 0) >> 24, 0u) << "round corners stay clear";
        const uint32_t tile = pixel(*icon, 0.5, 0.2); // the blue of the tile between the two screens
        EXPECT_GT(tile & 0xff, (tile >> 16) & 0xff) << std::hex << tile;
    }
    // The first app on the bar is orange.
    const uint32_t first = pixel(*Platform::ownAppIcon(256, 128), 0.28, 0.69);
    EXPECT_GT((first >> 16) & 0xff, first & 0xff) << std::hex << first;
    EXPECT_EQ(Platform::ownAppIcon(64, 32), Platform::ownAppIcon(64, 32)) << "one picture per size";
}

TEST(OwnAppIcon, DrawnAfreshIsTheSamePictureKeptByNobody) {
    const auto kept = Platform::ownAppIcon(64, 32);
    const auto fresh = Platform::drawOwnAppIcon(64, 32);
    ASSERT_TRUE(kept && fresh);
    EXPECT_NE(fresh, Platform::drawOwnAppIcon(64, 32)) << "a new picture each time";
    EXPECT_EQ(fresh.use_count(), 1) << "nothing else holds it";
    EXPECT_EQ(fresh->pointSize, kept->pointSize);
    EXPECT_EQ(fresh->argb, kept->argb);
}

} // namespace OwnAppIconTestFile
