#pragma once
#include <QRawFont>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Engine/Icons/IconGlyphs.h"

/// Glyph outlines from Qt's fonts: the system font in its weights, or font files named per
/// weight (a shipped font, or a test's fixed one). Outlines are unhinted, so drawings come out
/// the same at every size. Main thread only.
class QtIconGlyphs final : public IconGlyphs {
  public:
    /// The system's general font in each weight. A weight's font is opened when something is first
    /// drawn in it: each open face holds its tables in memory, and a bar without live icons draws none.
    static std::shared_ptr<QtIconGlyphs> system();
    /// One font file per weight; a weight without a file uses the regular one. Null when the
    /// regular file cannot be read.
    static std::shared_ptr<QtIconGlyphs> fromFiles(const std::map<Weight, std::string>& files);

    QPainterPath outline(const std::string& text, const Font& font) const override;
    /// How many weights have their font open now.
    std::size_t openFonts() const { return fonts_.size(); }

  private:
    struct Glyph {
        QPainterPath path;
        double advance = 0;
    };
    /// Outlines at the reference size; unhinted outlines scale linearly, so every size reuses them.
    const Glyph& glyph(Weight weight, quint32 index) const;

    /// The font of `weight`, opened now when it is not yet; null where there is none.
    const QRawFont* font(Weight weight) const;

    mutable std::map<Weight, QRawFont> fonts_; // at the reference pixel size
    std::function<QRawFont(Weight)> open_;     // for weights not yet in `fonts_`
    mutable std::map<std::pair<Weight, quint32>, Glyph> glyphs_;
};
