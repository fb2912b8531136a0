#include "UI/SystemFont.h"

#include <QGuiApplication>
#include <cmath>

namespace SystemFont {

QFont of(double points, QFont::Weight weight) {
    QFont f = sized(QGuiApplication::font(), points);
    f.setWeight(weight);
    return f;
}

QFont sized(QFont base, double points) {
    // Whole pixels: a half pixel rounds away from zero, as every size here does.
    base.setPixelSize(std::max(1, int(std::lround(points))));
    return base;
}

double points(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    // A size in Qt's points: what the typographic size would be at 72 points to the inch.
    return font.pointSizeF() * 96.0 / 72.0;
}

} // namespace SystemFont
