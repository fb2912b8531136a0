#include "Platform/Qt/QtSystemIcons.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace QtSystemIconsTestFile {

using namespace Platform;

TEST(QtSystemIcons, GenericAppIconAlwaysComesAsAFreshCopy) {
    QtSystemIcons icons;
    const auto a = icons.genericApplicationIcon();
    const auto b = icons.genericApplicationIcon();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_GT(a->pixelWidth, 0);
    EXPECT_EQ(a->argb.size(), static_cast<size_t>(a->pixelWidth) * static_cast<size_t>(a->pixelHeight));
    EXPECT_EQ(a->pointSize, (Size{128, 128}));
    // Something is drawn: not every pixel is transparent.
    EXPECT_NE(std::count(a->argb.begin(), a->argb.end(), 0u), static_cast<long>(a->argb.size()));

    for (SystemImage which : {SystemImage::trashFull, SystemImage::trashEmpty}) {
        const auto first = icons.systemImage(which);
        const auto second = icons.systemImage(which);
        if (first) {
            ASSERT_TRUE(second);
            EXPECT_NE(first, second);
            EXPECT_EQ(first->argb, second->argb);
        }
    }
}

} // namespace QtSystemIconsTestFile
