/*
 * Draws a small picture of a screen and places one round child button on it for each snap
 * position. `centre` is the one source of the geometry: the constructor places the buttons by it
 * and `buttonAt` tests points against it, so both agree. A click on a button, or a press and
 * release on the picker itself, goes out through `onSelect` and marks nothing; the mark moves only
 * when the owner calls `setSelection`.
 */
#include "Setup/SetupPositionPicker.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "Setup/SetupText.h"
#include "UI/AccessibleButton.h"
#include "UI/FocusRing.h"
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
/// One position's round button: a press reports its position, and it is marked (filled, and
/// selected for assistive tools) only while the owner's selection is its position.
class PickerPositionButton : public QAbstractButton {
  public:
    /// `centre`: where the circle stands, in the button's own points.
    PickerPositionButton(QWidget* parent, QPointF centre) : QAbstractButton(parent), centre_(centre) {
        setFocusPolicy(Qt::TabFocus);
        button_ = AccessibleButton::attach(this, {[this] { click(); }, [this] { return marked_; }, {}});
    }
    bool isMarked() const { return marked_; }
    void setMarked(bool marked) {
        if (marked == marked_) return;
        marked_ = marked;
        // Reached only on a real change, so setting the same selection again announces nothing and
        // repaints nothing.
        button_->stateChanged();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        using namespace GuideWidgets;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Colours::separator(), 0.5));
        p.setBrush(marked_ ? Colours::accent() : Colours::tertiaryLabel());
        // The 0.5 pen straddles the outline, so a radius of 7 - 0.25 = 6.75 puts the outer edge at
        // 7 and the circle is exactly 14 across.
        const double r = SetupPositionPicker::circleSize / 2 - 0.25;
        p.drawEllipse(centre_, r, r);
        if (hasFocus()) {
            const double ring = SetupPositionPicker::circleSize / 2 + 4;
            FocusRing::draw(p, QRectF(centre_.x() - ring, centre_.y() - ring, 2 * ring, 2 * ring), ring);
        }
    }

  private:
    QPointF centre_;
    AccessibleButton* button_;
    bool marked_ = false;
};

} // namespace

SetupPositionPicker::SetupPositionPicker(QWidget* parent) : QWidget(parent) {
    setFixedSize(pickerWidth, pickerHeight);
    setMouseTracking(true);
    setAccessibleName("Bar Position");
    for (const auto& position : SnapPosition::all()) {
        const QPointF c = centre(position);
        // Widget geometry is whole points, so the square grows outward to them: a centre at x =
        // 46.2 spans 33.2 to 59.2 and becomes 33 to 60. The circle's centre is handed over
        // relative to that corner, here 13.2, so rounding does not shift it.
        const QRect square =
            QRectF(c.x() - buttonSize / 2, c.y() - buttonSize / 2, buttonSize, buttonSize).toAlignedRect();
        auto* b = new PickerPositionButton(this, c - QPointF(square.topLeft()));
        b->setGeometry(square);
        const QString name = QString::fromStdString(SetupText::positionName(position));
        b->setAccessibleName(name);
        b->setToolTip(name);
        QObject::connect(b, &QAbstractButton::clicked, this, [this, position] {
            if (onSelect) onSelect(position);
        });
        buttons_.emplace_back(position, b);
    }
}

void SetupPositionPicker::setSelection(std::optional<SnapPosition> selection) {
    selection_ = selection;
    // The cast holds because the constructor puts only `PickerPositionButton`s in the list. With
    // no selection every button is unmarked.
    for (const auto& [position, b] : buttons_)
        static_cast<PickerPositionButton*>(b)->setMarked(selection_ && *selection_ == position);
    update();
}

QAbstractButton* SetupPositionPicker::button(const SnapPosition& position) const {
    for (const auto& [p, b] : buttons_)
        if (p == position) return b;
    return nullptr;
}

// The spot runs across for the top and bottom edges and down for the left and right ones. Bottom
// middle gives 0.5 × 210 = 105 and 0.88 × 130 = 114.4.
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
        // The limits are inclusive, 13 points each way: (105, 102) is 12.4 above the bottom middle
        // centre and still hits it. Where squares touched, the first in the order of `all()` would
        // win.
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
    // The buttons draw their own circles.
}

void SetupPositionPicker::mousePressEvent(QMouseEvent* event) {
    pressed_ = buttonAt(event->position());
}

void SetupPositionPicker::mouseReleaseEvent(QMouseEvent* event) {
    const auto released = buttonAt(event->position());
    const auto pressed = pressed_;
    // Cleared before the callback, so a press counts for one release only. Pressing one position
    // and releasing on another, or on the blank, chooses nothing.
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
