/*
 * Filters the events of one top-level widget to keep its mask, opacity and backdrop in step with
 * the stored shape, alpha and compositing state. The shape and alpha setters store their value,
 * then `applyShape` or `applyAlpha` works out the window's state afresh from the fields. Resizes
 * and newly polished children lead to the same two methods, so either must be harmless to repeat.
 */
#include "Platform/Support/PanelSurface.h"

#include <QBitmap>
#include <QChildEvent>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace Platform {

PanelSurface::PanelSurface(QWidget* window) : QObject(window), window_(window) {
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->installEventFilter(this);
    applyShape();
}

void PanelSurface::setCompositing(bool on) {
    if (compositing_ == on) return;
    compositing_ = on;
    applyShape();
    applyAlpha();
    if (window_) window_->update();
}

QPainterPath PanelSurface::shape() const {
    if (shape_) return *shape_;
    QPainterPath all;
    if (window_) all.addRect(QRectF(window_->rect()));
    return all;
}

void PanelSurface::setShape(const QPainterPath& shape) {
    // Ends any rounded shape, or the next resize would replace this path with a rounded rectangle.
    radius_ = 0;
    if (shape_ && shape == *shape_) return;
    shape_ = shape;
    applyShape();
}

void PanelSurface::setRoundedShape(double radius) {
    radius_ = radius;
    QPainterPath path;
    if (window_ && radius > 0) path.addRoundedRect(QRectF(window_->rect()), radius, radius);
    if (shape_ && path == *shape_) return;
    shape_ = path;
    applyShape();
}

void PanelSurface::setAlpha(double alpha) {
    if (alpha == alpha_) return;
    alpha_ = alpha;
    applyAlpha();
}

void PanelSurface::setBackdrop(Backdrop backdrop) {
    backdrop_ = std::move(backdrop);
    backdropChanged();
}

void PanelSurface::backdropChanged() {
    if (window_ && !compositing_) window_->update();
}

void PanelSurface::applyShape() {
    if (!window_) return;
    if (compositing_ || !shape_) {
        window_->clearMask();
        return;
    }
    // Drawn without smoothing: a pixel belongs to the window when the shape covers its centre,
    // and rings and holes come out as they are.
    QBitmap bits(window_->size().expandedTo(QSize(1, 1)));
    bits.clear();
    {
        QPainter p(&bits);
        p.fillPath(*shape_, Qt::color1);
    }
    const QRegion region(bits);
    // An empty mask would be no mask at all: a pixel outside the window shows nothing instead.
    window_->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

void PanelSurface::applyAlpha() {
    if (!window_) return;
    // Alpha acts in one place only: at 0.5 a composited window gets opacity 0.5 and its children
    // no effect, while otherwise the window stays at 1.0 and each child widget gets 0.5.
    window_->setWindowOpacity(compositing_ ? alpha_ : 1.0);
    const bool blend = !compositing_ && alpha_ < 1.0;
    for (QObject* o : window_->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isWindow()) continue;
        if (!blend) {
            if (qobject_cast<QGraphicsOpacityEffect*>(child->graphicsEffect()))
                child->setGraphicsEffect(nullptr);
            continue;
        }
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child->graphicsEffect());
        if (!effect) {
            // The child takes ownership of the effect and deletes it when it is replaced or
            // cleared.
            effect = new QGraphicsOpacityEffect(child);
            child->setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha_);
    }
}

void PanelSurface::paintBackdrop() {
    QPainter p(window_);
    // Source mode overwrites the pixels, alpha included, instead of blending with what was there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = window_->rect();
    const QImage picture = backdrop_ ? backdrop_(QRect(window_->pos(), window_->size())) : QImage();
    if (!picture.isNull())
        p.drawImage(area, picture);
    else
        p.fillRect(area, window_->palette().color(QPalette::Window));
}

bool PanelSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
    case QEvent::Paint:
        // The desktop's picture goes down first; the content draws over it.
        if (!compositing_) paintBackdrop();
        break;
    case QEvent::Resize:
        // A rounded path was built for the old size and is made anew; another shape stays as
        // given, and just its mask is redrawn at the new window size.
        if (radius_ > 0)
            setRoundedShape(radius_);
        else
            applyShape();
        break;
    case QEvent::Move:
        // The backdrop is looked up by screen position, so a moved window needs another part of
        // the picture.
        if (!compositing_ && backdrop_) window_->update();
        break;
    case QEvent::ChildPolished:
        // A child added after the alpha was set has no opacity effect of ours yet.
        if (static_cast<QChildEvent*>(event)->child()->isWidgetType()) applyAlpha();
        break;
    default:
        break;
    }
    // The event is never consumed, so the widget's own painting still follows the backdrop.
    return false;
}

} // namespace Platform
