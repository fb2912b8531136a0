/*
 * Draws the rounded backgrounds of the panels, as one flat fill or as layered translucent
 * gradients. GlassBackgroundView paints nothing itself: setGlass puts one backing child under the
 * content, and that child does the painting. A resize goes to the backing first, then to the mask
 * that clips the children, and last to onGeometryChanged, whose owner can then read windowShape.
 * Fills, strokes, mask and window shape share glassRounded, so one rule cuts their corners.
 */
#include "UI/Bar/PopUps/GlassBackgroundView.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>

namespace {
// The frosted look's tunables.
constexpr double glassTintTopDark = 0.16, glassTintBottomDark = 0.04;
constexpr double glassTintTopLight = 0.4, glassTintBottomLight = 0.2;
constexpr double glassShineTop = 0.3, glassShineHeight = 0.4;
constexpr double glassBorderTop = 0.85, glassBorderBottom = 0.15, glassBorderWidth = 1.5;
constexpr double glassOuterEdge = 0.25, glassOuterEdgeWidth = 0.5;

QColor glassWhite(double alpha) {
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

// The radius is held between 0 and half the shorter side: a 60 by 20 rectangle asked for 14 gets
// 10, and one whose insets turned a side negative gets 0.
QPainterPath glassRounded(const QRectF& r, double radius) {
    QPainterPath path;
    const double rr = std::max(0.0, std::min(radius, std::min(r.width(), r.height()) / 2));
    path.addRoundedRect(r, rr, rr);
    return path;
}
} // namespace

SolidBackgroundView::SolidBackgroundView(double cornerRadius, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SolidBackgroundView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(glassRounded(QRectF(rect()), cornerRadius_), palette().color(QPalette::Window));
}

FrostedGlassView::FrostedGlassView(double cornerRadius, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool FrostedGlassView::isDark() const {
    return palette().color(QPalette::Window).lightnessF() < 0.5;
}

void FrostedGlassView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const QPainterPath shape = glassRounded(r, cornerRadius_);
    const bool dark = isDark();

    // The body: the window colour made translucent, so the panel reads as glass over the desktop
    // (the compositor's blend, or the desktop's picture that the panel paints below without one).
    QColor body = palette().color(QPalette::Window);
    body.setAlphaF(0.6f);
    p.fillPath(shape, body);

    QLinearGradient tint(r.topLeft(), r.bottomLeft());
    tint.setColorAt(0, glassWhite(dark ? glassTintTopDark : glassTintTopLight));
    tint.setColorAt(1, glassWhite(dark ? glassTintBottomDark : glassTintBottomLight));
    p.fillPath(shape, tint);

    const double shineH = r.height() * glassShineHeight;
    QLinearGradient shine(r.topLeft(), QPointF(r.left(), r.top() + shineH));
    shine.setColorAt(0, glassWhite(glassShineTop));
    shine.setColorAt(1, glassWhite(0));
    p.save();
    // The shine is a plain rectangle, so without this clip it would fill the top corners too. The
    // restore lifts the clip before the strokes.
    p.setClipPath(shape);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), shineH), shine);
    p.restore();

    // A stroke lies half on each side of its path. With widths 0.5 and 1.5 the inset is 1.25, so
    // the border covers 0.5 to 2 from the edge and just meets the dark line outside it. The radius
    // shrinks by the same inset, 14 to 12.75.
    const double inset = glassOuterEdgeWidth + glassBorderWidth / 2;
    QLinearGradient border(r.topLeft(), r.bottomLeft());
    border.setColorAt(0, glassWhite(glassBorderTop));
    border.setColorAt(1, glassWhite(glassBorderBottom));
    p.setPen(QPen(QBrush(border), glassBorderWidth));
    p.drawPath(glassRounded(r.adjusted(inset, inset, -inset, -inset), std::max(cornerRadius_ - inset, 0.0)));

    QColor edge(Qt::black);
    edge.setAlphaF(float(glassOuterEdge));
    p.setPen(QPen(edge, glassOuterEdgeWidth));
    const double e = glassOuterEdgeWidth / 2;
    p.drawPath(glassRounded(r.adjusted(e, e, -e, -e), cornerRadius_));
}

GlassBackgroundView::GlassBackgroundView(GlassSurface surface, double cornerRadius, bool glass,
                                         QWidget* parent)
    : QWidget(parent), surface_(surface), cornerRadius_(cornerRadius) {
    setGlass(glass);
}

void GlassBackgroundView::setGlass(bool on) {
    if (glassOn_ && *glassOn_ == on) return;
    glassOn_ = on;
    if (backing_) {
        backing_->hide();
        // The old backing lives until the event loop deletes it, hence the hide just before.
        backing_->deleteLater();
        backing_ = nullptr;
    }
    if (on)
        backing_ = new FrostedGlassView(cornerRadius_, this);
    else
        backing_ = new SolidBackgroundView(cornerRadius_, this);
    backing_->setGeometry(rect());
    // A new child starts above its siblings, and hidden if the parent is already visible, so it is
    // lowered beneath the content and shown.
    backing_->lower();
    backing_->show();
    applyShape();
    update();
}

QPainterPath GlassBackgroundView::windowShape() const {
    const QPoint at = window() == this ? QPoint() : mapTo(window(), QPoint());
    return glassRounded(QRectF(QRect(at, size())), cornerRadius_);
}

void GlassBackgroundView::resizeEvent(QResizeEvent*) {
    if (backing_) backing_->setGeometry(rect());
    applyShape();
    if (onGeometryChanged) onGeometryChanged();
}

// The mask is in the view's own coordinates, so a move leaves it valid; only windowShape changes.
void GlassBackgroundView::moveEvent(QMoveEvent*) {
    if (onGeometryChanged) onGeometryChanged();
}

void GlassBackgroundView::applyShape() {
    // Children are clipped to the rounded shape, so icons never poke out of the corners.
    if (width() <= 0 || height() <= 0) return;
    const QPainterPath path = glassRounded(QRectF(rect()), cornerRadius_);
    // A region is made of whole pixels, so the curve becomes an integer polygon first.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}
