#pragma once
#include <QPainterPath>
#include <string>

/// Glyph outlines for the text on the icons we draw ourselves. The engine measures and fills
/// outlines only; the UI layer (or a test, with a font file of its own) supplies the fonts.
class IconGlyphs {
  public:
    enum class Weight { light, regular, semibold, bold };
    struct Font {
        double pixelSize = 0;
        Weight weight = Weight::regular;
        bool monospacedDigits = false;
        bool operator==(const Font&) const = default;
    };

    virtual ~IconGlyphs() = default;
    /// `text` set on one line, the pen starting at (0, 0) on the baseline, y growing downward.
    virtual QPainterPath outline(const std::string& text, const Font& font) const = 0;
};
