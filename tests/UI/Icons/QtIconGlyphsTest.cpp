#include <gtest/gtest.h>

#include "UI/Icons/QtIconGlyphs.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace QtIconGlyphsTestFile {

using Weight = IconGlyphs::Weight;

// Each open face keeps its tables in memory; a bar that draws no live icon opens none.
TEST(QtIconGlyphs, OpensTheSystemFontOfAWeightWhenItIsFirstDrawn) {
    const auto glyphs = QtIconGlyphs::system();
    ASSERT_TRUE(glyphs);
    EXPECT_EQ(glyphs->openFonts(), 0u);

    struct Step {
        Weight weight;
        std::size_t openAfter;
    };
    for (const Step& step : {Step{Weight::light, 1}, Step{Weight::regular, 2}, Step{Weight::light, 2},
                             Step{Weight::bold, 3}, Step{Weight::regular, 3}}) {
        SCOPED_TRACE(static_cast<int>(step.weight));
        IconGlyphs::Font font;
        font.weight = step.weight;
        font.pixelSize = 24;
        const QPainterPath path = glyphs->outline("17", font);
        EXPECT_FALSE(path.isEmpty()) << "the system font draws digits";
        EXPECT_GT(path.boundingRect().width(), 10.0);
        EXPECT_EQ(glyphs->openFonts(), step.openAfter);
    }
}

} // namespace QtIconGlyphsTestFile
