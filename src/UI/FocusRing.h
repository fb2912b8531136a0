#pragma once
#include <QRectF>

class QPainter;
class QWidget;

/// The ring that shows which control the keyboard is on.
namespace FocusRing {

/// Draws the ring inside `rect`.
void draw(QPainter& painter, const QRectF& rect, double radius);
/// Draws the ring over `widget`, after it has drawn itself, while it has the keyboard's focus: for a
/// control whose own look shows no focus (a flat button) or shows it as it shows another state (a
/// default button's frame). Lives as long as the widget.
void attach(QWidget* widget, double radius = 5);

} // namespace FocusRing
