/*
 * Keeps borderless, non-activating Qt windows as panels with a front-to-back order by level.
 * Callers own the panels, while the host holds plain pointers to them in one list, back to front,
 * which ordering and level changes keep sorted. Each panel removes itself from that list when
 * destroyed, and either side may go first because panels check a weak reference before they touch
 * the host. Optional hooks in `native_` take over what the window system does better, and frames
 * are converted between y-up global and Qt's y-down coordinates at the widget's edge.
 */
#include "Platform/Qt/QtPanelHost.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace Platform {

namespace {
/// Height and top of the primary screen: y-up global frames turn on it.
QRect qtPanelPrimaryGeometry() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect();
}

// The flip knows only the primary screen's height, so that screen's origin is added afterwards:
// with the primary at x 1920, a flipped x of 10 becomes 1930. Values are rounded to whole pixels,
// so a width of 100.4 becomes 100 and the way back does not restore the fraction.
QRect qtPanelToWidget(const Rect& yUp) {
    const QRect primary = qtPanelPrimaryGeometry();
    const Rect down = Screens::flipped(yUp, primary.height());
    return QRect(static_cast<int>(std::lround(down.x)) + primary.x(),
                 static_cast<int>(std::lround(down.y)) + primary.y(),
                 static_cast<int>(std::lround(down.width)), static_cast<int>(std::lround(down.height)));
}

// The inverse steps in reverse order: the primary's origin comes off first, then the flip.
Rect qtPanelFromWidget(const QRect& g) {
    const QRect primary = qtPanelPrimaryGeometry();
    const Rect down{double(g.x() - primary.x()), double(g.y() - primary.y()), double(g.width()),
                    double(g.height())};
    return Screens::flipped(down, primary.height());
}
} // namespace

// One panel: the wish to be shown (`ordered_`) and the y-up frame are kept here, and the widget is
// made to follow them. The window system can change the frame too, which the event filter picks
// up.
class QtPanelHost::QtPanel final : public PanelWindow, public QObject {
  public:
    QtPanel(QtPanelHost& host, const PanelStyle& style, uint32_t number)
        : host_(host), hostAlive_(host.alive_.weak()), style_(style), number_(number) {
        Qt::WindowFlags flags =
            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
        // With the window system's own way, `ordering` lets the pointer through before each map.
        if (style.ignoresMouse && !host.native_.ignoresMouse) flags |= Qt::WindowTransparentForInput;
        // The widget has no parent, so the destructor must dispose of it; the surface is its child
        // and goes with it.
        widget_ = new QWidget(nullptr, flags);
        widget_->setAttribute(Qt::WA_ShowWithoutActivating);
        widget_->setWindowTitle(QString::fromStdString(style.title));
        widget_->installEventFilter(this);
        surface_ = new PanelSurface(widget_);
        // A panel made late starts with the host's current settings; later changes reach it
        // through the host's list.
        surface_->setCompositing(host.compositing_);
        surface_->setBackdrop(host.backdrop_);
    }

    ~QtPanel() override {
        // Weak references to this panel expire before any teardown begins.
        alive_.end();
        if (!hostAlive_.expired()) {
            std::erase(host_.panels_, this);
            // winId() would create a native window just to report its end, so only a window that
            // already exists is reported, and while its id is still valid.
            if (host_.native_.destroyed && widget_->testAttribute(Qt::WA_WState_Created))
                host_.native_.destroyed(static_cast<uint64_t>(widget_->winId()));
        }
        // With deleteLater the widget outlives this object, so the filter comes off now and the
        // window is hidden at once.
        widget_->removeEventFilter(this);
        widget_->hide();
        // Inside a running event loop the panel may be going away from one of its own handlers.
        if (QThread::currentThread()->loopLevel() > 0)
            widget_->deleteLater();
        else
            delete widget_;
    }

    Rect frame() const override { return frame_; }

    void setFrame(const Rect& frame) override {
        const Rect old = frame_;
        frame_ = frame;
        // setGeometry can send move and resize events before it returns; the flag stops the filter
        // from replacing the exact frame with the rounded one and reporting it twice.
        applying_ = true;
        if (!frame.isEmpty()) widget_->setGeometry(qtPanelToWidget(frame));
        applying_ = false;
        // An empty frame never reaches the widget but hides it here; an ordered panel shows again
        // once it gets a frame with an area. The report comes last, when the new state is
        // complete.
        syncShown();
        report(old);
    }

    void orderFront() override {
        ordered_ = true;
        if (!hostAlive_.expired()) {
            // To the front of its level: last in the host's list among its peers.
            std::erase(host_.panels_, this);
            host_.panels_.push_back(this);
        }
        // Read before syncShown, because a first showing already calls the hook from showWidget,
        // and this tells the two cases apart.
        const bool wasShown = widget_->isVisible();
        syncShown();
        // Ordered front again where it shows: the window system may move it to this desktop.
        if (wasShown && widget_->isVisible() && !hostAlive_.expired() && host_.native_.ordering)
            host_.native_.ordering(static_cast<uint64_t>(widget_->winId()), style_, true);
        if (!hostAlive_.expired()) host_.restack();
    }

    void orderOut() override {
        ordered_ = false;
        syncShown();
    }

    // The wanted state, not the widget's: a panel ordered front with an empty frame is not
    // visible.
    bool isVisible() const override { return ordered_ && !frame_.isEmpty(); }
    // Desktops are the window manager's; without word from it, a panel is where the user looks.
    bool isOnActiveDesktop() const override {
        if (hostAlive_.expired() || !host_.native_.isOnActiveDesktop ||
            !widget_->testAttribute(Qt::WA_WState_Created))
            return true;
        return host_.native_.isOnActiveDesktop(static_cast<uint64_t>(widget_->winId()), style_);
    }

    std::optional<uint32_t> display() const override {
        if (hostAlive_.expired()) return std::nullopt;
        const auto screens = host_.screens_.screens();
        // The screen holding the centre wins, even where another holds a larger part of the panel.
        const Point centre{frame_.midX(), frame_.midY()};
        for (const auto& s : screens)
            if (s.frame.contains(centre)) return s.displayID;
        // With the centre on no screen, the largest overlap decides: of 300 and 500 the second
        // wins. A tie keeps the earlier screen, and no overlap at all gives none.
        std::optional<uint32_t> best;
        double most = 0;
        for (const auto& s : screens)
            if (double a = s.frame.intersected(frame_).area(); a > most) most = a, best = s.displayID;
        return best;
    }

    double alpha() const override { return alpha_; }
    void setAlpha(double alpha) override {
        // clamp would let a NaN through, so anything not finite becomes opaque first; 1.7 becomes
        // 1 and -0.2 becomes 0.
        alpha_ = std::clamp(std::isfinite(alpha) ? alpha : 1.0, 0.0, 1.0);
        surface_->setAlpha(alpha_);
    }
    void setShape(const QPainterPath& shape) override { surface_->setShape(shape); }
    void setRoundedShape(double radius) override { surface_->setRoundedShape(radius); }
    QPainterPath shape() const override { return surface_->shape(); }
    PanelSurface& surface() { return *surface_; }
    int level() const override { return style_.level; }
    void setLevel(int level) override {
        style_.level = level;
        if (!hostAlive_.expired()) host_.restack();
    }
    bool ignoresMouse() const override { return style_.ignoresMouse; }
    void setIgnoresMouse(bool ignores) override {
        if (style_.ignoresMouse == ignores) return;
        style_.ignoresMouse = ignores;
        if (!hostAlive_.expired() && host_.native_.ignoresMouse) {
            // A window not made yet gets it from `ordering` when it is first shown.
            if (widget_->testAttribute(Qt::WA_WState_Created))
                host_.native_.ignoresMouse(static_cast<uint64_t>(widget_->winId()), ignores);
            return;
        }
        // Must be read before the flag changes, since the change itself hides the window.
        const bool shown = widget_->isVisible();
        widget_->setWindowFlag(Qt::WindowTransparentForInput, ignores);
        if (shown) showWidget(); // changing window flags hides a window
    }
    bool hasShadow() const override { return style_.hasShadow; }
    // Shadows need a compositor; the setting is kept for those who ask.
    void setHasShadow(bool shadow) override { style_.hasShadow = shadow; }
    bool joinsAllDesktops() const override { return style_.joinsAllDesktops; }
    uint32_t windowNumber() const override { return number_; }
    QWidget* widget() const override { return widget_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Moves and resizes by the window system reach the owner as our own setFrame's do.
        if (watched == widget_ && !applying_ &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize) && widget_->isVisible()) {
            // The widget's geometry is the truth here, so it overwrites the stored frame; an
            // unchanged frame is not reported.
            const Rect now = qtPanelFromWidget(widget_->geometry());
            if (now != frame_) {
                const Rect old = frame_;
                frame_ = now;
                report(old);
            }
        }
        // The filter only observes: the widget still handles the event.
        return false;
    }

  private:
    // Acts only where the widget differs from the wanted state, so a shown panel is not mapped
    // again.
    void syncShown() {
        const bool show = isVisible();
        if (show && !widget_->isVisible())
            showWidget();
        else if (!show && widget_->isVisible())
            widget_->hide();
    }

    // winId() creates the native window if there is none yet, which gives the hook something to
    // set hints on before the mapping.
    void showWidget() {
        // The window system's hints go on before the window is mapped: a window manager reads
        // them once, when it takes the window on.
        if (!hostAlive_.expired() && host_.native_.ordering)
            host_.native_.ordering(static_cast<uint64_t>(widget_->winId()), style_, false);
        widget_->show();
    }

    // The weak reference lets the announcement notice that a listener has destroyed this panel.
    void report(const Rect& old) { announceFrameChange(old, frame_, alive_.weak()); }

    // Usable only while `hostAlive_` has not expired; the panel may outlive its host.
    QtPanelHost& host_;
    WeakRef<QtPanelHost> hostAlive_;
    Lifetime<QtPanel> alive_{this};
    PanelStyle style_;
    const uint32_t number_;
    QWidget* widget_ = nullptr;
    PanelSurface* surface_ = nullptr; // a child of the widget
    // Y-up global coordinates, unrounded as the owner gave them until the window system moves or
    // resizes the window.
    Rect frame_;
    double alpha_ = 1.0;
    bool ordered_ = false;
    bool applying_ = false;
};

QtPanelHost::QtPanelHost(Screens& screens) : screens_(screens) {}

QtPanelHost::~QtPanelHost() {
    // From here on, surviving panels skip each step that needs the host.
    alive_.end();
}

std::unique_ptr<PanelWindow> QtPanelHost::makePanel(const PanelStyle& style) {
    // The caller owns the panel; the list keeps a plain pointer that the panel's destructor
    // erases.
    auto panel = std::make_unique<QtPanel>(*this, style, nextNumber_++);
    panels_.push_back(panel.get());
    return panel;
}

void QtPanelHost::setCompositing(bool on) {
    compositing_ = on;
    for (QtPanel* p : panels_)
        p->surface().setCompositing(on);
}

void QtPanelHost::setBackdrop(PanelSurface::Backdrop backdrop) {
    // Stored first and handed out from the member, because the argument is spent after the move.
    backdrop_ = std::move(backdrop);
    for (QtPanel* p : panels_)
        p->surface().setBackdrop(backdrop_);
}

void QtPanelHost::backdropChanged() {
    for (QtPanel* p : panels_)
        p->surface().backdropChanged();
}

void QtPanelHost::restack() {
    // A stable sort keeps the order among equals: a, b, c at levels 0, 3, 0 become a, c, b.
    // Raising them in that order leaves the highest level on top.
    std::stable_sort(panels_.begin(), panels_.end(),
                     [](const QtPanel* a, const QtPanel* b) { return a->level() < b->level(); });
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return; // no stacking there
    for (QtPanel* p : panels_)
        if (p->widget()->isVisible()) p->widget()->raise();
}

// Front to back, the reverse of the list. The second sort is needed because a new panel is
// appended whatever its level: at levels 3, 0, 0, a, b, c reverse to c, b, a and sort to a, c, b.
std::vector<PanelWindow*> QtPanelHost::visiblePanels() const {
    std::vector<PanelWindow*> out;
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it)
        if ((*it)->isVisible()) out.push_back(*it);
    std::stable_sort(out.begin(), out.end(),
                     [](const PanelWindow* a, const PanelWindow* b) { return a->level() > b->level(); });
    return out;
}

PanelWindow* QtPanelHost::panel(uint32_t windowNumber) const {
    for (QtPanel* p : panels_)
        if (p->windowNumber() == windowNumber) return p;
    return nullptr;
}

// Matches only a panel's own top-level widget; a child such as its surface finds nothing.
PanelWindow* QtPanelHost::panelOfWidget(const QWidget* window) const {
    for (QtPanel* p : panels_)
        if (p->widget() == window) return p;
    return nullptr;
}

} // namespace Platform
