#include "UI/Icons/QtIconGlyphs.h"

#include <QFont>
#include <QFontDatabase>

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
constexpr IconGlyphs::Weight kAllIconWeights[] = {IconGlyphs::Weight::light, IconGlyphs::Weight::regular,
                                                  IconGlyphs::Weight::semibold, IconGlyphs::Weight::bold};
} // namespace

std::shared_ptr<QtIconGlyphs> QtIconGlyphs::system() {
    auto glyphs = std::make_shared<QtIconGlyphs>();
    for (auto w : kAllIconWeights) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setWeight(qtWeightOf(w));
        font.setHintingPreference(QFont::PreferNoHinting);
        glyphs->fonts_[w] = QRawFont::fromFont(font);
    }
    return glyphs;
}

std::shared_ptr<QtIconGlyphs> QtIconGlyphs::fromFiles(const std::map<Weight, std::string>& files) {
    auto regular = files.find(Weight::regular);
    if (regular == files.end()) return nullptr;
    auto glyphs = std::make_shared<QtIconGlyphs>();
    const QRawFont base(QString::fromStdString(regular->second), 16, QFont::PreferNoHinting);
    if (!base.isValid()) return nullptr;
    for (auto w : kAllIconWeights) {
        auto f = files.find(w);
        QRawFont font =
            f == files.end() ? base : QRawFont(QString::fromStdString(f->second), 16, QFont::PreferNoHinting);
        glyphs->fonts_[w] = font.isValid() ? font : base;
    }
    return glyphs;
}

QPainterPath QtIconGlyphs::outline(const std::string& text, const Font& font) const {
    QPainterPath path;
    auto it = fonts_.find(font.weight);
    if (it == fonts_.end() || !it->second.isValid() || !(font.pixelSize > 0)) return path;
    QRawFont raw = it->second;
    raw.setPixelSize(font.pixelSize);
    const QString s = QString::fromStdString(text);
    const QList<quint32> glyphIndexes = raw.glyphIndexesForString(s);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphIndexes, QRawFont::UseDesignMetrics);
    // Digits share the widest digit's advance, so a changing time does not shift sideways.
    double digitAdvance = 0;
    if (font.monospacedDigits) {
        const QList<quint32> digits = raw.glyphIndexesForString(QStringLiteral("0123456789"));
        for (const QPointF& a : raw.advancesForGlyphIndexes(digits, QRawFont::UseDesignMetrics))
            digitAdvance = std::max(digitAdvance, a.x());
    }
    double x = 0;
    for (qsizetype i = 0; i < glyphIndexes.size(); ++i) {
        QPainterPath glyph = raw.pathForGlyph(glyphIndexes[i]);
        const bool digit = font.monospacedDigits && i < s.size() && s[i].isDigit();
        double advance = i < advances.size() ? advances[i].x() : 0;
        double shift = 0;
        if (digit && digitAdvance > advance) {
            shift = (digitAdvance - advance) / 2;
            advance = digitAdvance;
        }
        glyph.translate(x + shift, 0);
        path.addPath(glyph);
        x += advance;
    }
    return path;
}
