#include "Setup/SetupPositionPicker.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "Setup/SetupText.h"
#include "UI/Permissions/GuideWidgets.h"

namespace {
double pickerSpotFraction(BarSpot spot) {
    switch (spot) {
    case BarSpot::start:
        return 0.22;
    case BarSpot::middle:
        return 0.5;
    case BarSpot::end:
        return 0.78;
    }
    return 0.5;
}
} // namespace

SetupPositionPicker::SetupPositionPicker(QWidget* parent) : QWidget(parent) {
    setFixedSize(pickerWidth, pickerHeight);
    setMouseTracking(true);
    setAccessibleName("Bar Position");
}

void SetupPositionPicker::setSelection(std::optional<SnapPosition> selection) {
    selection_ = selection;
    update();
}

QPointF SetupPositionPicker::centre(const SnapPosition& p) {
    const double f = pickerSpotFraction(p.spot);
    double x = 0, y = 0;
    switch (p.edge) {
    case BarEdge::bottom:
        x = f, y = 0.88;
        break;
    case BarEdge::top:
        x = f, y = 0.12;
        break;
    case BarEdge::left:
        x = 0.07, y = f;
        break;
    case BarEdge::right:
        x = 0.93, y = f;
        break;
    }
    return {x * pickerWidth, y * pickerHeight};
}

std::optional<SnapPosition> SetupPositionPicker::buttonAt(const QPointF& point) {
    for (const auto& p : SnapPosition::all()) {
        const QPointF c = centre(p);
        if (std::abs(point.x() - c.x()) <= buttonSize / 2 && std::abs(point.y() - c.y()) <= buttonSize / 2)
            return p;
    }
    return std::nullopt;
}

void SetupPositionPicker::paintEvent(QPaintEvent*) {
    using namespace GuideWidgets;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Colours::separator(), 1));
    p.setBrush(Colours::controlBackground());
    p.drawRoundedRect(frame, 8, 8);
    for (const auto& position : SnapPosition::all()) {
        const QPointF c = centre(position);
        const bool marked = selection_ && *selection_ == position;
        p.setPen(QPen(Colours::separator(), 0.5));
        p.setBrush(marked ? Colours::accent() : Colours::tertiaryLabel());
        const double r = circleSize / 2 - 0.25;
        p.drawEllipse(c, r, r);
    }
}

void SetupPositionPicker::mousePressEvent(QMouseEvent* event) {
    pressed_ = buttonAt(event->position());
}

void SetupPositionPicker::mouseReleaseEvent(QMouseEvent* event) {
    const auto released = buttonAt(event->position());
    const auto pressed = pressed_;
    pressed_.reset();
    if (released && pressed && *released == *pressed && onSelect) onSelect(*released);
}

bool SetupPositionPicker::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto p = buttonAt(help->pos()))
            QToolTip::showText(help->globalPos(), QString::fromStdString(SetupText::positionName(*p)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
