/*
 * Gives each panel two bodies, a frameless Qt widget and a window in the simulated world, and
 * keeps them in step. A change goes to the world first, through syncWorld or withWorldWindow, and
 * syncWidget then makes the widget follow. The host lists its panels by plain pointer while the
 * callers of makePanel own them, so either side can go first and each panel checks hostAlive_.
 * Notices about Spaces and screens run sync for all panels. Some functions lock the desktop's
 * mutex and call others that lock it again, so it has to be recursive.
 */
#include "Platform/Sim/SimPanelHost.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QPainter>
#include <QThread>
#include <QWidget>

#include "Platform/Screens.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Support/PanelSurface.h"
#include "Platform/Workspace.h"

namespace Platform::Sim {

namespace {
// The widget refuses focus and shows without activating, so a panel can appear while the user
// keeps working in another window. It has no parent, so disposeSimPanelWidget has to end its life.
QWidget* makeSimPanelWidget(const PanelStyle& style) {
    Qt::WindowFlags flags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    if (style.ignoresMouse) flags |= Qt::WindowTransparentForInput;
    auto* w = new QWidget(nullptr, flags);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setWindowTitle(QString::fromStdString(style.title));
    return w;
}

// Hides at once, because deleteLater can leave the widget alive until control is back in the event
// loop.
void disposeSimPanelWidget(QWidget* w) {
    w->hide();
    // Inside a running event loop the panel may be going away from one of its own event handlers.
    if (QThread::currentThread()->loopLevel() > 0)
        w->deleteLater();
    else
        delete w;
}
} // namespace

class SimPanelHost::SimPanel final : public PanelWindow {
  public:
    SimPanel(SimPanelHost& host, const PanelStyle& style, uint32_t number)
        : host_(host), hostAlive_(host.alive_.weak()), style_(style), number_(number),
          widget_(makeSimPanelWidget(style)), surface_(new PanelSurface(widget_)) {
        surface_->setCompositing(host.compositing());
        // The surface lives as long as the widget, which deleteLater can keep past the panel and
        // even the host. The callback therefore captures the host and its weak reference but not
        // the panel, and gives an empty image once the host is gone.
        surface_->setBackdrop([&host = host_, alive = hostAlive_](const QRect& r) {
            return alive.expired() ? QImage() : host.backdrop(r);
        });
    }

    // Ending alive_ first makes the weak references given out by setFrame expire before anything
    // is torn down. The world's window and the host's list are touched only while the host lives.
    ~SimPanel() override {
        alive_.end();
        if (!hostAlive_.expired()) {
            leaveWorld();
            std::erase(host_.panels_, this);
        }
        disposeSimPanelWidget(widget_);
    }

    Rect frame() const override { return frame_; }

    // Keeps the frame even while the panel is ordered out, when the world is not told. The
    // announcement comes last, so listeners find world and widget already at the new frame.
    void setFrame(const Rect& frame) override {
        const Rect old = frame_;
        frame_ = frame;
        if (ordered_) syncWorld(false);
        syncWidget();
        announceFrameChange(old, frame, alive_.weak());
    }

    void orderFront() override {
        ordered_ = true;
        // It belongs to the Space shown now where it stands, as a window ordered front there does.
        space_ = spaceUnderCentre();
        // Matters only for a window that is already open, which may stand on another Space; one
        // that syncWorld opens below takes space_ by itself.
        withWorldWindow([&](SimWindow& w) { w.space = *space_; });
        syncWorld(true);
        syncWidget();
        if (!hostAlive_.expired()) host_.sync();
    }

    void orderOut() override {
        ordered_ = false;
        leaveWorld();
        syncWidget();
    }

    bool isVisible() const override { return ordered_ && !frame_.isEmpty(); }

    bool isOnActiveDesktop() const override {
        if (style_.joinsAllDesktops) return true;
        if (hostAlive_.expired()) return false;
        std::lock_guard lock(desk().mutex_);
        // Where the world holds its window now: a desktop that goes away hands its windows on.
        const SimWindow* w = inWorld_ ? desk().findWindow(number_) : nullptr;
        // Asks the world's window first, then the Space fixed by orderFront, then the one under
        // the panel. A result of 0 counts as active.
        const int64_t space = w ? w->space : space_ ? *space_ : spaceUnderCentre();
        if (space == 0) return true;
        const SimDisplay* d = desk().displayOfSpace(space);
        return d && d->currentSpace == space;
    }

    std::optional<uint32_t> display() const override {
        if (hostAlive_.expired()) return std::nullopt;
        std::lock_guard lock(desk().mutex_);
        // Null when the frame overlaps no display, which gives an empty result.
        const SimDisplay* d = displayOf(worldFrame());
        return d ? std::optional<uint32_t>(d->id) : std::nullopt;
    }

    double alpha() const override { return alpha_; }
    void setAlpha(double alpha) override {
        // NaN and infinities become 1.0 before clamping; 1.7 ends as 1 and -0.2 as 0.
        alpha_ = std::clamp(std::isfinite(alpha) ? alpha : 1.0, 0.0, 1.0);
        surface_->setAlpha(alpha_);
        withWorldWindow([&](SimWindow& w) { w.alpha = alpha_; });
    }
    int level() const override { return style_.level; }
    // The order matters: the window gets its new layer, the world is restacked, and sync then
    // stacks the widgets to match.
    void setLevel(int level) override {
        if (style_.level == level) return;
        style_.level = level;
        withWorldWindow([&](SimWindow& w) { w.layer = level; });
        if (inWorld_ && !hostAlive_.expired()) {
            std::lock_guard lock(desk().mutex_);
            desk().restackByLayer();
        }
        if (!hostAlive_.expired()) host_.sync();
    }
    bool ignoresMouse() const override { return style_.ignoresMouse; }
    void setIgnoresMouse(bool ignores) override {
        if (style_.ignoresMouse == ignores) return;
        style_.ignoresMouse = ignores;
        const bool shown = widget_->isVisible();
        widget_->setWindowFlag(Qt::WindowTransparentForInput, ignores);
        if (shown) widget_->show(); // changing window flags hides a window
    }
    bool hasShadow() const override { return style_.hasShadow; }
    void setHasShadow(bool shadow) override { style_.hasShadow = shadow; }
    bool joinsAllDesktops() const override { return style_.joinsAllDesktops; }
    uint32_t windowNumber() const override { return number_; }
    QWidget* widget() const override { return widget_; }
    void setShape(const QPainterPath& shape) override { surface_->setShape(shape); }
    void setRoundedShape(double radius) override { surface_->setRoundedShape(radius); }
    QPainterPath shape() const override { return surface_->shape(); }
    PanelSurface& surface() { return *surface_; }

    bool inWorld() const { return inWorld_; }

    /// Shows the widget exactly while its window is on screen in the world.
    void syncWidget() {
        if (hostAlive_.expired()) return;
        // The geometry is set on each call while shown, not just on showing, so a visible widget
        // also follows a changed frame or display layout. Setting it before show makes the widget
        // appear in the right place.
        const bool show = inWorld_ && isOnActiveDesktop();
        if (show) {
            widget_->setGeometry(host_.toScreen(worldFrame()));
            if (!widget_->isVisible()) widget_->show();
        } else if (widget_->isVisible()) {
            widget_->hide();
        }
    }

  private:
    SimDesktop& desk() const { return host_.desk_; }

    // Turns the panel's y-up frame into the world's y-down one by the height of the first display,
    // or 0 when there is none.
    Rect worldFrame() const {
        std::lock_guard lock(desk().mutex_);
        const double h = desk().world_.displays.empty() ? 0 : desk().world_.displays.front().bounds.height;
        return Screens::flipped(frame_, h);
    }

    /// The display holding the centre of `r` (global, y down), else the one it overlaps most.
    const SimDisplay* displayOf(const Rect& r) const {
        // The result points into the world's display list, so callers hold the mutex for as long
        // as they use it.
        const auto& displays = desk().world_.displays;
        for (const auto& d : displays)
            if (d.bounds.contains(Point{r.midX(), r.midY()})) return &d;
        const SimDisplay* best = nullptr;
        // Starting from 0 with a strict comparison means that a rectangle overlapping nothing
        // gives null, and of equal overlaps the first display wins.
        double most = 0;
        for (const auto& d : displays)
            if (double a = d.bounds.intersected(r).area(); a > most) most = a, best = &d;
        return best;
    }

    /// The current Space of the display under the panel, or of the main display.
    int64_t spaceUnderCentre() const {
        if (style_.joinsAllDesktops) return 0;
        const Rect r = worldFrame();
        std::lock_guard lock(desk().mutex_);
        const SimDisplay* d = displayOf(r);
        if (!d && !desk().world_.displays.empty()) d = &desk().world_.displays.front();
        return d ? d->currentSpace : 0;
    }

    // Changes the panel's window in the world under the lock, then tells the desktop. Doing
    // nothing while no window is open loses no setting, since syncWorld fills a new window from
    // the panel's own fields.
    void withWorldWindow(const std::function<void(SimWindow&)>& change) {
        if (!inWorld_ || hostAlive_.expired()) return;
        std::lock_guard lock(desk().mutex_);
        if (SimWindow* w = desk().findWindow(number_)) {
            change(*w);
            desk().worldChanged();
        }
    }

    /// Puts the panel's window into the world, or updates it there; `raise` brings it to the front
    /// of its layer.
    void syncWorld(bool raise) {
        if (hostAlive_.expired()) return;
        // An empty frame takes the window out of the world but leaves ordered_ set, so the next
        // setFrame with a real size opens it again.
        if (frame_.isEmpty()) {
            leaveWorld();
            return;
        }
        const Rect f = worldFrame();
        if (!inWorld_) {
            if (!space_) space_ = spaceUnderCentre();
            SimWindow w;
            w.id = number_;
            {
                std::lock_guard lock(desk().mutex_);
                w.pid = desk().world_.ownPID;
            }
            w.title = "";
            w.frame = f;
            w.layer = style_.level;
            w.alpha = alpha_;
            w.subrole = AXName::floatingWindow;
            w.space = *space_;
            // The window must carry the number reserved in makePanel, because findWindow, panel
            // and the z order all match panels by it.
            inWorld_ = desk().openWindow(w) == number_;
            return;
        }
        {
            std::lock_guard lock(desk().mutex_);
            SimWindow* w = desk().findWindow(number_);
            if (!w) {
                // The world no longer has the window. With the flag cleared, the next syncWorld
                // opens a new one.
                inWorld_ = false;
                return;
            }
            // Moved onto another display, it goes to the Space that display shows.
            const SimDisplay* before = displayOf(w->frame);
            // Compared before moveWindow, while w->frame still holds the old place. Going from a
            // display that shows Space 1 to one that shows Space 4 sets both space_ and the window
            // to 4; a move within one display keeps the Space, even if that display now shows
            // another.
            const SimDisplay* after = displayOf(f);
            if (!style_.joinsAllDesktops && after && before != after) {
                space_ = after->currentSpace;
                w->space = *space_;
            }
        }
        desk().moveWindow(number_, f);
        if (raise) desk().raiseWindow(number_);
    }

    void leaveWorld() {
        if (!inWorld_) return;
        // Cleared before closing, so a sync that runs during closeWindow would already find the
        // panel out of the world.
        inWorld_ = false;
        if (!hostAlive_.expired()) desk().closeWindow(number_);
    }

    SimPanelHost& host_;
    // host_ may be used only while this has not expired.
    WeakRef<SimPanelHost> hostAlive_;
    Lifetime<SimPanel> alive_{this};
    PanelStyle style_;
    const uint32_t number_;
    QWidget* widget_;
    PanelSurface* surface_; // a child of the widget
    Rect frame_;
    double alpha_ = 1.0;
    // What the caller asked for, while inWorld_ tells whether a window is open. The two differ
    // while the frame is empty.
    bool ordered_ = false;
    bool inWorld_ = false;
    /// The Space it belongs to, fixed when it is ordered front (0: every Space).
    std::optional<int64_t> space_;
};

SimPanelHost::SimPanelHost(SimDesktop& desk) : desk_(desk) {
    auto alive = alive_.weak();
    auto resync = [this, alive](const Notification&) {
        if (!alive.expired()) sync();
    };
    spaceToken_ = desk_.notificationCenter().observe(Workspace::activeSpaceDidChange, nullptr, resync);
    screensToken_ = desk_.notificationCenter().observe(Screens::didChangeScreenParameters, nullptr, resync);
}

SimPanelHost::~SimPanelHost() {
    // From here on, panels that outlive the host and notices still under way see it as gone.
    alive_.end();
}

bool SimPanelHost::compositing() const {
    std::lock_guard lock(desk_.mutex_);
    return desk_.world_.compositor;
}

void SimPanelHost::compositingChanged() {
    const bool on = compositing();
    for (SimPanel* p : panels_)
        p->surface().setCompositing(on);
}

QImage SimPanelHost::backdrop(const QRect& screenRect) const {
    QImage out(screenRect.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    // Copied under the lock, so the painting below runs without it.
    std::vector<Rect> displays;
    {
        std::lock_guard lock(desk_.mutex_);
        for (const auto& d : desk_.world_.displays)
            displays.push_back(d.bounds);
    }
    QPainter p(&out);
    // The image starts at the rectangle's corner, not the screen's. For a rectangle at (100, 50),
    // a display at (0, 0) is drawn from (-100, -50) and the painter clips what falls outside.
    for (const Rect& d : displays)
        p.fillRect(toScreen(d).translated(-screenRect.topLeft()), desktopColour());
    return out;
}

std::unique_ptr<PanelWindow> SimPanelHost::makePanel(const PanelStyle& style) {
    auto panel = std::make_unique<SimPanel>(*this, style, desk_.reserveWindowID());
    panels_.push_back(panel.get());
    return panel;
}

// Follows the world's z order, frontmost first. isVisible does not look at Spaces, so use
// isOnActiveDesktop where that matters.
std::vector<PanelWindow*> SimPanelHost::visiblePanels() const {
    std::vector<PanelWindow*> out;
    std::lock_guard lock(desk_.mutex_);
    const auto& z = desk_.world_.zOrder;
    for (uint32_t id : z)
        for (SimPanel* p : panels_)
            if (p->windowNumber() == id && p->isVisible()) out.push_back(p);
    return out;
}

PanelWindow* SimPanelHost::panel(uint32_t windowNumber) const {
    for (SimPanel* p : panels_)
        if (p->windowNumber() == windowNumber) return p;
    return nullptr;
}

bool SimPanelHost::windowManagerSetsFrame(uint32_t windowNumber, const Rect& frame) {
    for (SimPanel* p : panels_)
        if (p->windowNumber() == windowNumber) {
            // The panel cannot tell who moved its window: the report is the one its own moves make.
            p->setFrame(frame);
            // Returning at once also avoids walking on through panels_, which a listener to the
            // announcement may have changed.
            return true;
        }
    return false;
}

PanelWindow* SimPanelHost::panelAt(Point location) const {
    std::lock_guard lock(desk_.mutex_);
    const auto& world = desk_.world_;
    const double h = world.displays.empty() ? 0 : world.displays.front().bounds.height;
    // With a main display 900 high, a location at y 100 (up) becomes y 800 (down).
    const Point p{location.x, h - location.y};
    for (uint32_t id : world.zOrder) {
        const SimWindow* w = desk_.findWindow(id);
        if (!w || !desk_.isOnScreen(*w) || !w->frame.contains(p)) continue;
        if (w->pid != world.ownPID) return nullptr;
        PanelWindow* mine = panel(id);
        // A window of our process that is not a panel does not block; the search goes on behind
        // it.
        if (!mine) continue;
        if (mine->ignoresMouse()) continue; // seen through
        return mine;
    }
    return nullptr;
}

Point SimPanelHost::worldOrigin() const {
    std::lock_guard lock(desk_.mutex_);
    const auto& displays = desk_.world_.displays;
    if (displays.empty()) return {};
    // Takes the smallest x and y separately, so the origin need not be the corner of any one
    // display. Displays at (0, 0) and (-1440, 200) give (-1440, 0), and toScreen then puts the
    // world's (0, 0) at (1440, 0).
    Point o{displays.front().bounds.minX(), displays.front().bounds.minY()};
    for (const auto& d : displays) {
        o.x = std::min(o.x, d.bounds.minX());
        o.y = std::min(o.y, d.bounds.minY());
    }
    return o;
}

QPoint SimPanelHost::toScreen(Point worldYDown) const {
    const Point o = worldOrigin();
    return QPoint(static_cast<int>(std::lround(worldYDown.x - o.x)),
                  static_cast<int>(std::lround(worldYDown.y - o.y)));
}

// Position and size are rounded separately, so a panel keeps its pixel size wherever it stands:
// with the origin at 0, x 0.5 and width 100.4 give 1 and 100.
QRect SimPanelHost::toScreen(const Rect& r) const {
    const QPoint topLeft = toScreen(Point{r.minX(), r.minY()});
    return QRect(topLeft,
                 QSize(static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))));
}

Point SimPanelHost::fromScreen(QPoint screen) const {
    const Point o = worldOrigin();
    return Point{screen.x() + o.x, screen.y() + o.y};
}

void SimPanelHost::sync() {
    for (SimPanel* p : panels_)
        p->syncWidget();
    // Widgets raised back to front in the world's order end up stacked as the world stacks them.
    // The offscreen platform has no stacking to keep.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    // Copied so that no lock is held while Qt raises widgets. An order of 7, 4, 9 raises 9, then
    // 4, then 7, which leaves 7 on top.
    std::vector<uint32_t> z;
    {
        std::lock_guard lock(desk_.mutex_);
        z = desk_.world_.zOrder;
    }
    for (auto it = z.rbegin(); it != z.rend(); ++it)
        for (SimPanel* p : panels_)
            if (p->windowNumber() == *it && p->widget()->isVisible()) p->widget()->raise();
}

} // namespace Platform::Sim
