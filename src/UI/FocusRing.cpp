#include "UI/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace FocusRing {

namespace {

/// Paints the ring after the widget's own painting.
class Overlay : public QObject {
  public:
    Overlay(QWidget* widget, double radius) : QObject(widget), radius_(radius) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // The widget draws itself first, then the ring goes over it.
        watched->event(event);
        if (widget->hasFocus()) {
            QPainter p(widget);
            draw(p, QRectF(widget->rect()), radius_);
        }
        return true;
    }

  private:
    double radius_;
};

} // namespace

void draw(QPainter& painter, const QRectF& rect, double radius) {
    constexpr double width = 3;
    // The guide windows' accent, partly clear so the control stays readable under it.
    QColor ring(0x0A, 0x84, 0xFF);
    ring.setAlphaF(0.55);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring, width));
    painter.setBrush(Qt::NoBrush);
    const double inset = width / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

void attach(QWidget* widget, double radius) {
    widget->installEventFilter(new Overlay(widget, radius));
}

} // namespace FocusRing
