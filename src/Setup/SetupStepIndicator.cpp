/*
 * Draws the setup flow's progress as one centred row and describes the same progress to assistive
 * tools in a sentence. The current step and the step list are the only state; set() replaces both
 * and refreshes the accessible name, the layout and the picture together. Painting derives its
 * items afresh from that state, so no finished or later mark is stored. The width sums in
 * sizeHint() and the advances in paintEvent() must stay equal, because the row is centred by the
 * hinted width.
 */
#include "Setup/SetupStepIndicator.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "UI/Permissions/GuideWidgets.h"
#include "UI/SystemFont.h"

namespace {
constexpr int indicatorCircle = 22, indicatorGap = 5, indicatorSpacing = 6, indicatorConnector = 10;

// Measuring and painting both take the title font from here, so the measured widths fit the drawn
// text.
QFont indicatorTitleFont() {
    QFont f;
    f = SystemFont::sized(f, 9.5);
    return f;
}
} // namespace

SetupStepIndicator::SetupStepIndicator(SetupStep current, std::vector<SetupStep> steps, QWidget* parent)
    : QWidget(parent) {
    set(current, std::move(steps));
}

void SetupStepIndicator::set(SetupStep current, std::vector<SetupStep> steps) {
    current_ = current;
    steps_ = std::move(steps);
    // The label is built from the members because the steps parameter has already been moved from.
    setAccessibleName(QString::fromStdString(accessibilityLabel(current_, steps_)));
    // Other steps mean other title widths, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

std::vector<SetupStepIndicator::Item> SetupStepIndicator::items(SetupStep current,
                                                                const std::vector<SetupStep>& steps) {
    std::vector<Item> out;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // States follow the enum's order while numbers follow the list's. With permissions left
        // out and appearance current, mode is finished as 1, appearance is current as 2 and
        // startup is later as 3.
        const State state = steps[i] < current    ? State::finished
                            : steps[i] == current ? State::current
                                                  : State::later;
        out.push_back({static_cast<int>(i) + 1, state, title(steps[i])});
    }
    return out;
}

std::string SetupStepIndicator::accessibilityLabel(SetupStep current, const std::vector<SetupStep>& steps) {
    const auto it = std::find(steps.begin(), steps.end(), current);
    const std::size_t position = it == steps.end() ? 0 : static_cast<std::size_t>(it - steps.begin());
    return title(current) + ", step " + std::to_string(position + 1) + " of " + std::to_string(steps.size());
}

QSize SetupStepIndicator::sizeHint() const {
    const QFontMetrics fm(indicatorTitleFont());
    int w = 0;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        // Connectors stand only between items, each taking 6 + 10 + 6 = 22 pixels, so three steps
        // have two of them.
        if (i > 0) w += indicatorSpacing * 2 + indicatorConnector;
        w += indicatorCircle + indicatorGap + fm.horizontalAdvance(QString::fromStdString(title(steps_[i])));
    }
    return {w, indicatorCircle};
}

void SetupStepIndicator::paintEvent(QPaintEvent*) {
    using namespace GuideWidgets;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = indicatorTitleFont();
    const QFontMetrics fm(titleFont);
    const int total = sizeHint().width();
    // In a widget narrower than the row this is negative, and both ends are cut off equally.
    double x = (width() - total) / 2.0;
    const double cy = height() / 2.0;
    const auto list = items(current_, steps_);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Item& item = list[i];
        if (i > 0) {
            x += indicatorSpacing;
            p.fillRect(QRectF(x, cy - 0.5, indicatorConnector, 1), Colours::separator());
            x += indicatorConnector + indicatorSpacing;
        }
        const QRectF circle(x, cy - indicatorCircle / 2.0, indicatorCircle, indicatorCircle);
        // The previous item's title left its pen set, which would otherwise outline this circle.
        p.setPen(Qt::NoPen);
        p.setBrush(item.state == State::later ? Colours::separator() : Colours::accent());
        p.drawEllipse(circle);
        if (item.state == State::finished) {
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // Insetting the 22 pixel circle by 6 leaves a 10 pixel square for the check mark,
            // whose low corner lies 4 pixels from the left.
            const QRectF r = circle.adjusted(6, 6, -6, -6);
            p.drawPolyline(
                QPolygonF({QPointF(r.left(), r.center().y()), QPointF(r.left() + r.width() * 0.4, r.bottom()),
                           QPointF(r.right(), r.top())}));
        } else {
            QFont numberFont = titleFont;
            numberFont = SystemFont::sized(numberFont, 8.5);
            numberFont.setWeight(QFont::DemiBold);
            p.setFont(numberFont);
            p.setPen(item.state == State::current ? QColor(Qt::white) : Colours::secondaryText());
            p.drawText(circle, Qt::AlignCenter, QString::number(item.number));
        }
        x += indicatorCircle + indicatorGap;
        const QString text = QString::fromStdString(item.title);
        p.setFont(titleFont);
        p.setPen(item.state == State::current ? QColor(Qt::black) : Colours::secondaryText());
        const double tw = fm.horizontalAdvance(text);
        // The text box gets one spare pixel, but x advances by the measured width alone to keep in
        // step with sizeHint().
        p.drawText(QRectF(x, 0, tw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += tw;
    }
}
