#include "UI/Bar/Placement/SnapOverlayPanel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPalette>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include "Platform/PanelHost.h"

class SnapOverlayView : public QWidget {
  public:
    explicit SnapOverlayView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    std::vector<Rect> places;
    std::optional<int> highlighted;

    /// The pixels the drawing touches in a view of `viewHeight`: the dashed outlines and the
    /// highlighted frame's line, never the sheet between them.
    QPainterPath drawnShape(double viewHeight) const {
        QPainterPath shape;
        // Places of two edges can be one frame (a square bar's corners): their lines must add up,
        // where the odd-even rule would let them cancel out.
        shape.setFillRule(Qt::WindingFill);
        for (std::size_t i = 0; i < places.size(); ++i) {
            const bool lit = isHighlighted(i);
            QPainterPathStroker stroker;
            // A pixel wider than the line, so its smoothed edge is not cut.
            stroker.setWidth((lit ? 3 : 1.5) + 1);
            if (!lit) stroker.setDashPattern({5.0 / 2.5, 4.0 / 2.5});
            shape.addPath(stroker.createStroke(outline(places[i], viewHeight)));
        }
        return shape.simplified();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen dashed(QColor(255, 255, 255, static_cast<int>(0.35 * 255)), 1.5);
        dashed.setDashPattern({5.0 / 1.5, 4.0 / 1.5});
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (isHighlighted(i)) continue;
            p.setPen(dashed);
            p.setBrush(Qt::NoBrush);
            p.drawPath(outline(places[i], height()));
        }
        if (highlighted && *highlighted >= 0 && static_cast<std::size_t>(*highlighted) < places.size()) {
            QColor accent = palette().color(QPalette::Highlight);
            QColor fill = accent;
            fill.setAlphaF(0.25);
            p.setBrush(fill);
            p.setPen(QPen(accent, 3));
            p.drawPath(outline(places[static_cast<std::size_t>(*highlighted)], height()));
        }
    }

  private:
    bool isHighlighted(std::size_t i) const {
        return highlighted && *highlighted >= 0 && std::size_t(*highlighted) == i;
    }
    /// A place's rounded rectangle; places are y-up from the bottom left, the view draws y-down.
    static QPainterPath outline(const Rect& r, double viewHeight) {
        constexpr double radius = 14;
        QPainterPath path;
        path.addRoundedRect(QRectF(r.x, viewHeight - r.y - r.height, r.width, r.height), radius, radius);
        return path;
    }
};

SnapOverlayPanel::SnapOverlayPanel(Platform::PanelHost& host) {
    Platform::PanelStyle style;
    style.level = Platform::PanelLevel::belowBars;
    style.joinsAllDesktops = true;
    style.ignoresMouse = true;
    style.hasShadow = false;
    window_ = host.makePanel(style);
    auto* layout = new QVBoxLayout(window_->widget());
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SnapOverlayView(window_->widget());
    layout->addWidget(view_);
}

SnapOverlayPanel::~SnapOverlayPanel() = default;

void SnapOverlayPanel::show(const Rect& screenFrame, const std::vector<Rect>& places,
                            std::optional<int> highlighted) {
    if (window_->frame() != screenFrame) window_->setFrame(screenFrame);
    view_->places.clear();
    for (const auto& r : places)
        view_->places.push_back(Rect{r.x - screenFrame.minX(), r.y - screenFrame.minY(), r.width, r.height});
    view_->highlighted = highlighted;
    window_->setShape(view_->drawnShape(screenFrame.height));
    view_->update();
    if (!window_->isVisible()) window_->orderFront();
}

void SnapOverlayPanel::close() {
    window_->orderOut();
}

const std::vector<Rect>& SnapOverlayPanel::places() const {
    return view_->places;
}
std::optional<int> SnapOverlayPanel::highlighted() const {
    return view_->highlighted;
}
