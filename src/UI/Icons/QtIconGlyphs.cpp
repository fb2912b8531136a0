/*
 * Turns text into one vector path by joining glyph outlines taken at a fixed reference size, then
 * scaling the whole to the wanted size. Fonts and glyphs are cached per weight. The two factories
 * differ in when fonts open: system() leaves a function that opens a weight on first use, while
 * fromFiles() fills all weights at once and leaves no such function.
 */
#include "UI/Icons/QtIconGlyphs.h"

#include <QFont>
#include <QFontDatabase>
#include <QTransform>

namespace {
QFont::Weight qtWeightOf(IconGlyphs::Weight w) {
    switch (w) {
    case IconGlyphs::Weight::light:
        return QFont::Light;
    case IconGlyphs::Weight::regular:
        return QFont::Normal;
    case IconGlyphs::Weight::semibold:
        return QFont::DemiBold;
    case IconGlyphs::Weight::bold:
        return QFont::Bold;
    }
    return QFont::Normal;
}
constexpr double kGlyphReferencePixels = 128;
constexpr IconGlyphs::Weight kAllIconWeights[] = {IconGlyphs::Weight::light, IconGlyphs::Weight::regular,
                                                  IconGlyphs::Weight::semibold, IconGlyphs::Weight::bold};
} // namespace

std::shared_ptr<QtIconGlyphs> QtIconGlyphs::system() {
    auto glyphs = std::make_shared<QtIconGlyphs>();
    glyphs->open_ = [](Weight w) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setWeight(qtWeightOf(w));
        font.setHintingPreference(QFont::PreferNoHinting);
        QRawFont raw = QRawFont::fromFont(font);
        // The raw font arrives at the general font's own size; the cached outlines and the final
        // scale both count on the reference size.
        raw.setPixelSize(kGlyphReferencePixels);
        return raw;
    };
    return glyphs;
}

std::shared_ptr<QtIconGlyphs> QtIconGlyphs::fromFiles(const std::map<Weight, std::string>& files) {
    auto regular = files.find(Weight::regular);
    if (regular == files.end()) return nullptr;
    auto glyphs = std::make_shared<QtIconGlyphs>();
    const QRawFont base(QString::fromStdString(regular->second), kGlyphReferencePixels,
                        QFont::PreferNoHinting);
    // The regular font stands in for the other weights, so without it there is nothing to fall
    // back on.
    if (!base.isValid()) return nullptr;
    for (auto w : kAllIconWeights) {
        auto f = files.find(w);
        QRawFont font = f == files.end() ? base
                                         : QRawFont(QString::fromStdString(f->second), kGlyphReferencePixels,
                                                    QFont::PreferNoHinting);
        // A weight whose file is absent or unreadable gets the regular font, so every weight has a
        // valid entry.
        glyphs->fonts_[w] = font.isValid() ? font : base;
    }
    return glyphs;
}

const QRawFont* QtIconGlyphs::font(Weight weight) const {
    auto it = fonts_.find(weight);
    if (it == fonts_.end()) {
        if (!open_) return nullptr;
        it = fonts_.emplace(weight, open_(weight)).first;
    }
    return &it->second;
}

// The caller must know that the weight has a font, as the pointer is used unchecked; outline()
// tests it first. The reference lasts until a later call empties the cache, so finish with one
// glyph before asking for the next.
const QtIconGlyphs::Glyph& QtIconGlyphs::glyph(Weight weight, quint32 index) const {
    const auto key = std::make_pair(weight, index);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    // Bounded by the glyphs of the few texts the icons show (digits, month names).
    if (glyphs_.size() > 2048) glyphs_.clear();
    const QRawFont& raw = *font(weight);
    Glyph g;
    g.path = raw.pathForGlyph(index);
    const QList<QPointF> advances =
        raw.advancesForGlyphIndexes(QList<quint32>{index}, QRawFont::UseDesignMetrics);
    g.advance = advances.isEmpty() ? 0 : advances.front().x();
    return glyphs_.emplace(key, std::move(g)).first->second;
}

QPainterPath QtIconGlyphs::outline(const std::string& text, const Font& font) const {
    QPainterPath path;
    const QRawFont* raw = this->font(font.weight);
    // Written as a negated comparison so that a NaN size gives an empty path too, like zero and
    // negative sizes.
    if (!raw || !raw->isValid() || !(font.pixelSize > 0)) return path;
    const QString s = QString::fromStdString(text);
    const QList<quint32> indexes = raw->glyphIndexesForString(s);
    // Digits share the widest digit's advance, so a changing time does not shift sideways.
    double digitAdvance = 0;
    if (font.monospacedDigits)
        for (quint32 d : raw->glyphIndexesForString(QStringLiteral("0123456789")))
            digitAdvance = std::max(digitAdvance, glyph(font.weight, d).advance);
    double x = 0;
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const Glyph& g = glyph(font.weight, indexes[i]);
        double advance = g.advance;
        double shift = 0;
        if (font.monospacedDigits && i < s.size() && s[i].isDigit() && digitAdvance > advance) {
            // A narrow digit is centred in the shared width: with a widest advance of 80, a digit
            // of 60 moves right by 10 and takes up 80.
            shift = (digitAdvance - advance) / 2;
            advance = digitAdvance;
        }
        path.addPath(g.path.translated(x + shift, 0));
        x += advance;
    }
    // At 16 pixels the factor is 0.125, so an advance of 80 becomes 10.
    const double k = font.pixelSize / kGlyphReferencePixels;
    return QTransform::fromScale(k, k).map(path);
}
