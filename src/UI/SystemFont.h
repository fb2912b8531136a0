#pragma once
#include <QFont>

/// Text at the sizes our frames are drawn for. Sizes are given in points, and a point is one
/// logical pixel here as in every frame and icon size; Qt's own point sizes would scale them by the
/// screen's dots per inch (12 pt would draw 16 px high at 96 dpi and overflow its frame).
namespace SystemFont {
/// The system font at `points`, of `weight`.
QFont of(double points, QFont::Weight weight = QFont::Normal);
/// `base` (its family and style) at `points`.
QFont sized(QFont base, double points);
/// The size of `font` in points as `of` counts them.
double points(const QFont& font);
} // namespace SystemFont
