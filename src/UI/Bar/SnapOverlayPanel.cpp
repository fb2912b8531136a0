/*
 * Shows one click-through panel over a screen and paints a dashed rounded outline for each given
 * place, with at most one place filled in the palette's highlight colour. The data passes through
 * two coordinate changes: show() makes the places relative to the screen frame and stores them in
 * the view, and the view's paint step flips them to y-down. The accessors read back that stored
 * state, so they give relative places.
 */
#include "UI/Bar/SnapOverlayPanel.h"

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

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        constexpr double radius = 14;
        // Places are y-up from the bottom left; the widget draws y-down.
        auto qtRect = [this](const Rect& r) {
            // The top edge is measured from the widget's height: in a view 1000 high, a place with
            // y 100 and height 300 starts at 600.
            return QRectF(r.x, height() - r.y - r.height, r.width, r.height);
        };
        QPen dashed(QColor(255, 255, 255, static_cast<int>(0.35 * 255)), 1.5);
        // Qt counts dash lengths in pen widths, so dividing by 1.5 gives dashes of 5 and gaps of 4
        // pixels.
        dashed.setDashPattern({5.0 / 1.5, 4.0 / 1.5});
        for (std::size_t i = 0; i < places.size(); ++i) {
            // The highlighted place is drawn after the loop, so its solid border lies over any
            // neighbour's dashes.
            if (highlighted && static_cast<std::size_t>(*highlighted) == i) continue;
            p.setPen(dashed);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(qtRect(places[i]), radius, radius);
        }
        // An index outside the list highlights nothing, and all places stay dashed.
        if (highlighted && *highlighted >= 0 && static_cast<std::size_t>(*highlighted) < places.size()) {
            QColor accent = palette().color(QPalette::Highlight);
            QColor fill = accent;
            fill.setAlphaF(0.25);
            p.setBrush(fill);
            p.setPen(QPen(accent, 3));
            p.drawRoundedRect(qtRect(places[static_cast<std::size_t>(*highlighted)]), radius, radius);
        }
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
    // With the screen's left edge at 1920, a place at x 2000 is stored at 80.
    for (const auto& r : places)
        view_->places.push_back(Rect{r.x - screenFrame.minX(), r.y - screenFrame.minY(), r.width, r.height});
    view_->highlighted = highlighted;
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
