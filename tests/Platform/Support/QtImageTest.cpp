/*
 * Moves pixels between QImage and the platform's own image record and checks them value by value.
 * The record holds premultiplied 32-bit pixels with alpha in the top byte, row after row without
 * gaps. Its size in points is kept apart from its size in pixels.
 */
#include "Platform/Support/QtImage.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace QtImageTestFile {

using namespace Platform;

TEST(QtImage, PixelsCrossBothWaysUnchanged) {
    QImage source(3, 2, QImage::Format_ARGB32_Premultiplied);
    // In premultiplied pixels no colour channel exceeds alpha, as in 0x80402010, so these values
    // need no conversion.
    const uint32_t pixels[2][3] = {{0xFF102030u, 0x80402010u, 0x00000000u},
                                   {0xFFFFFFFFu, 0x40200000u, 0xFF00FF00u}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, pixels[y][x]);
    const ImageRef image = QtImage::fromQImage(source, Size{1.5, 1});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth, 3);
    EXPECT_EQ(image->pixelHeight, 2);
    EXPECT_EQ(image->pointSize, (Size{1.5, 1}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image->argb[static_cast<size_t>(y * 3 + x)], pixels[y][x]) << x << "," << y;
    const QImage back = QtImage::view(*image);
    EXPECT_EQ(back, source);
}

TEST(QtImage, OtherFormatsArrivePremultipliedAndSizedInPixelsByDefault) {
    QImage straight(2, 1, QImage::Format_ARGB32);
    straight.setPixel(0, 0, 0x80FF0000u); // half-transparent red, not premultiplied
    straight.setPixel(1, 0, 0xFF0000FFu);
    const ImageRef image = QtImage::fromQImage(straight);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pointSize, (Size{2, 1}));
    // Red is scaled by alpha: 0xFF * 0x80 / 0xFF = 0x80. The opaque blue next to it stays as it
    // was.
    EXPECT_EQ(image->argb[0], 0x80800000u);
    EXPECT_EQ(image->argb[1], 0xFF0000FFu);
}

TEST(QtImage, NothingOfNothingAndNoViewPastTheRecord) {
    EXPECT_EQ(QtImage::fromQImage(QImage()), nullptr);
    Image shortRecord;
    shortRecord.pixelWidth = 4;
    shortRecord.pixelHeight = 4;
    // Four by four needs 16 pixels; with 15 a view would read past the end of the vector, so a
    // null image is returned.
    shortRecord.argb.assign(15, 0xFFFFFFFFu); // one pixel short
    EXPECT_TRUE(QtImage::view(shortRecord).isNull());
    EXPECT_TRUE(QtImage::view(Image{}).isNull());
}

} // namespace QtImageTestFile
