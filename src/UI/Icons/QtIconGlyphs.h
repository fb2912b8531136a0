#pragma once
#include <QRawFont>
#include <map>
#include <memory>
#include <string>

#include "Engine/Icons/IconGlyphs.h"

/// Glyph outlines from Qt's fonts: the system font in its weights, or font files named per
/// weight (a shipped font, or a test's fixed one). Outlines are unhinted, so drawings come out
/// the same at every size. Main thread only.
class QtIconGlyphs final : public IconGlyphs {
  public:
    /// The system's general font in each weight.
    static std::shared_ptr<QtIconGlyphs> system();
    /// One font file per weight; a weight without a file uses the regular one. Null when the
    /// regular file cannot be read.
    static std::shared_ptr<QtIconGlyphs> fromFiles(const std::map<Weight, std::string>& files);

    QPainterPath outline(const std::string& text, const Font& font) const override;

  private:
    struct Glyph {
        QPainterPath path;
        double advance = 0;
    };
    /// Outlines at the reference size; unhinted outlines scale linearly, so every size reuses them.
    const Glyph& glyph(Weight weight, quint32 index) const;

    std::map<Weight, QRawFont> fonts_; // at the reference pixel size
    mutable std::map<std::pair<Weight, quint32>, Glyph> glyphs_;
};
