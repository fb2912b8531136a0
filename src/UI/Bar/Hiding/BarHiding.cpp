#include "UI/Bar/Hiding/BarHiding.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Engine/Bar/BarHideLayout.h"
#include "Engine/Bar/BarHideMachine.h"
#include "Engine/Bar/BarSnapMath.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Engine/Sensing/FrontWindowProbe.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Pointer.h"
#include "Platform/Support/Animator.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Hiding/PointerWatcher.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/PopUps/SamplePreviewLabelPanel.h"

namespace {
constexpr double hidingDeadlineSlack = 0.005;
constexpr double hidingDeadlineTolerance = 0.01;
constexpr double hidingFadeDuration = 0.15;
constexpr double hidingFadedAlpha = 0.25;

Rect hidingUsableArea(const Platform::ScreenInfo& s) {
    return BarHideLayout::usableArea(s.frame, s.visibleFrame);
}

/// Something on the bar keeps it shown: a pop-up, a menu or a drag of its own.
bool hidingPanelBusy(DockPanel& p) {
    return p.previewIconIndex().has_value() || p.isRecentPanelOpen() || p.shownList().has_value() ||
           p.isMenuOpen() || p.pinnedDragStarted() || p.openDragStarted() || p.listDragActive();
}

double hidingDistance(const Rect& r, Point p) {
    const double dx = std::max({r.minX() - p.x, 0.0, p.x - r.maxX()});
    const double dy = std::max({r.minY() - p.y, 0.0, p.y - r.maxY()});
    return std::hypot(dx, dy);
}
} // namespace

BarHiding::BarHiding(BarController& bars) : c_(bars) {
    const auto& services = c_.services();
    GlobalHotKey::Router* router = services.hotKeyRouter;
    if (!router) {
        ownRouter_ = std::make_unique<GlobalHotKey::Router>(services.desktop->hotKeys());
        router = ownRouter_.get();
    }
    hotKey_ = std::make_unique<GlobalHotKey>(*services.loop, *router);
}

BarHiding::~BarHiding() {
    life_.end();
    deadlineTimer_.cancel();
    if (watcher_) watcher_->stop();
}

void BarHiding::start() {
    const auto weak = life_.weak();
    hotKey_->onPress = [weak] {
        if (auto* self = weak.get()) self->setAllBarsHidden(!self->allBarsHidden_);
    };
    applyShortcut();
}

void BarHiding::stop() {
    hotKey_->set(std::nullopt);
    if (watcher_) watcher_->stop();
    deadlineTimer_.cancel();
}

std::unique_ptr<PointerWatcher> BarHiding::makePointerWatcher() {
    const auto weak = life_.weak();
    return std::make_unique<PointerWatcher>(*c_.services().pointer, *c_.services().loop, [weak](Point) {
        auto* self = weak.get();
        if (!self) return;
        ChangeMonitor& monitor = self->c_.monitor();
        // Pointer moves are activity: a monitor idling at its slow pace takes a look at once.
        if (monitor.noteActivity()) {
            monitor.lastSignature.reset();
            monitor.poll(false, false);
        }
        self->pointerTick();
    });
}

bool BarHiding::watcherRunning() const {
    return watcher_ && watcher_->isRunning();
}

std::vector<Rect> BarHiding::frontAppWindowFrames() const {
    auto& desktop = *c_.services().desktop;
    const auto front = desktop.workspace().frontmostApplication();
    if (!front) return {};
    const auto list = desktop.windowServer().windowList(Platform::WindowListOption::onScreenOnly |
                                                        Platform::WindowListOption::excludeDesktopElements);
    std::vector<Rect> frames;
    // Our own bar panels are windows of this process and never the frontmost app's.
    for (const auto& entry : FrontWindowProbe::normalWindows(list))
        if (entry.pid == front->pid) frames.push_back(entry.frame);
    return frames;
}

void BarHiding::pointerTick() {
    if (allBarsHidden_) return;
    Tick tick;
    tick.mode = c_.preferences().hidingMode();
    tick.fading = c_.preferences().fadeUntilHovered();
    if (tick.mode == HidingMode::off && !tick.fading) return;
    auto& pointer = *c_.services().pointer;
    tick.pointer = pointer.location();
    tick.now = c_.services().clock->uptime();
    tick.leftDown = (pointer.pressedButtons() & Platform::PointerButton::left) != 0;
    tick.strip = BarHideLayout::stripWidth(c_.preferences().leaveStrip());

    // Placing may close a bar's pop-ups, which may ask for another evaluation: walk a copy.
    std::map<uint32_t, BarSet::List> all;
    for (auto& [id, bar] : c_.bars().all())
        all[id].push_back(bar);
    std::vector<std::optional<double>> deadlines;
    for (const auto& [id, bars] : all) {
        const auto s = c_.placement().screen(id);
        if (!s) continue;
        for (const auto& bar : bars)
            if (bar->panel->isOnActiveDesktop()) deadlines.push_back(tickBar(*bar, *s, tick));
    }
    scheduleDeadline(PointerDeadlines::earliest(deadlines), tick.now);
}

std::optional<double> BarHiding::tickBar(Bar& bar, const Platform::ScreenInfo& s, const Tick& tick) {
    DockPanel& panel = *bar.panel;
    const Point p = tick.pointer;
    const Rect usable = hidingUsableArea(s);
    const Rect shown = c_.placement().shownFrame(bar, s);
    const Rect hiddenFrame = BarHideLayout::hiddenFrame(bar.position.edge, shown, usable, tick.strip);
    const Rect stripRect = BarHideLayout::strip(hiddenFrame, usable);
    const bool inStrip = !stripRect.isEmpty() && stripRect.contains(p);
    const bool inside = shown.contains(p) || inStrip;
    // What keeps the bar shown also keeps it from fading: a pop-up, a drag, a press on it, a move.
    const bool hold =
        hidingPanelBusy(panel) || (inside && tick.leftDown) || c_.placement().isMovedByPerson(bar);
    std::optional<double> deadline;
    if (tick.mode != HidingMode::off) {
        BarHideMachine::Inputs in;
        in.mode = tick.mode;
        in.pointerInside = bar.hide.shown ? inside : inStrip;
        in.pointerAtEdge =
            BarHideLayout::pointerAtEdge(bar.position.edge, p, s.frame, shown, isSharedEdge(bar, s));
        in.hold = hold;
        in.covered = isCovered(bar, s);
        in.now = tick.now;
        const bool wasShown = bar.hide.shown;
        const bool nowShown = bar.hide.update(in);
        if (nowShown != wasShown && !c_.placement().isMovedByPerson(bar)) c_.placement().place(bar, s, true);
        deadline = bar.hide.deadline(tick.now);
    }
    if (tick.fading) setFaded(bar, hold ? false : hidingDistance(desiredLayout(bar, s).panelFrame, p) > 0);
    return deadline;
}

void BarHiding::scheduleDeadline(std::optional<double> deadline, double now) {
    deadlineTimer_.cancel();
    if (!deadline) return;
    const auto weak = life_.weak();
    deadlineTimer_ = c_.services().loop->timer(std::max(*deadline - now, 0.0) + hidingDeadlineSlack,
                                               hidingDeadlineTolerance, false, [weak] {
                                                   auto* self = weak.get();
                                                   if (!self) return;
                                                   self->deadlineTimer_ = {};
                                                   self->pointerTick();
                                               });
}

bool BarHiding::isHidden(const Bar& bar) const {
    return c_.preferences().hidingMode() != HidingMode::off && !bar.hide.shown;
}

BarPanelLayout BarHiding::desiredLayout(const Bar& bar, const Platform::ScreenInfo& s) const {
    return BarHideLayout::layout(bar.position.edge, c_.placement().shownFrame(bar, s), hidingUsableArea(s),
                                 BarHideLayout::stripWidth(c_.preferences().leaveStrip()), isHidden(bar));
}

bool BarHiding::isSharedEdge(const Bar& bar, const Platform::ScreenInfo& s) const {
    std::vector<Rect> others;
    for (const auto& o : c_.services().desktop->screens().screens())
        if (!o.displayID || *o.displayID != bar.panel->displayID()) others.push_back(o.frame);
    return BarSnapMath::isSharedEdge(bar.position.edge, c_.placement().shownFrame(bar, s), s.frame, others);
}

bool BarHiding::isCovered(const Bar& bar, const Platform::ScreenInfo& s) const {
    if (c_.preferences().hidingMode() != HidingMode::hideWhenCovered) return false;
    const auto screens = c_.services().desktop->screens().screens();
    if (screens.empty()) return false;
    const double H = screens.front().frame.height;
    return CoverRule::isCovered(frontWindowFrames_, Platform::Screens::flipped(s.frame, H),
                                Platform::Screens::flipped(c_.placement().shownFrame(bar, s), H));
}

bool BarHiding::refreshFrontWindows() {
    std::vector<Rect> frames;
    if (c_.preferences().hidingMode() == HidingMode::hideWhenCovered) frames = frontAppWindowFrames();
    const bool changed = frames != frontWindowFrames_;
    frontWindowFrames_ = std::move(frames);
    return changed;
}

void BarHiding::windowsChanged() {
    if (refreshFrontWindows() && watcherRunning()) pointerTick();
}

void BarHiding::setFaded(Bar& bar, bool faded) {
    if (bar.faded == faded) return;
    bar.faded = faded;
    DockPanel& panel = *bar.panel;
    panel.window().setIgnoresMouse(faded);
    const double from = panel.alpha();
    const double to = faded ? hidingFadedAlpha : 1.0;
    std::weak_ptr<DockPanel> weakPanel = bar.panel;
    SamplePreviewLabelPanel* label = bar.previewLabel.get();
    const auto weak = life_.weak();
    auto apply = [weakPanel, weak, label, from, to](double f) {
        auto p = weakPanel.lock();
        if (!p) return;
        const double a = from + (to - from) * f;
        p->setAlpha(a);
        // The label belongs to the bar; it is alive while the panel's bar still lists it.
        if (label && !weak.expired()) label->window().setAlpha(a);
    };
    if (c_.services().animator)
        c_.services().animator->animate(hidingFadeDuration, Platform::Easing::easeInEaseOut, apply);
    else
        apply(1.0);
}

void BarHiding::requestPointerEvaluation() {
    if (!watcherRunning() || evaluationQueued_) return;
    evaluationQueued_ = true;
    const auto weak = life_.weak();
    c_.services().loop->post([weak] {
        auto* self = weak.get();
        if (!self) return;
        self->evaluationQueued_ = false;
        if (self->watcherRunning()) self->pointerTick();
    });
}

void BarHiding::applyBehavior() {
    if (c_.isStopped()) return;
    const HidingMode mode = c_.preferences().hidingMode();
    const bool fading = c_.preferences().fadeUntilHovered();
    refreshFrontWindows();
    if (mode != HidingMode::off || fading) {
        if (!watcher_ && c_.services().pointer) watcher_ = makePointerWatcher();
        if (watcher_) watcher_->start();
    } else {
        if (watcher_) watcher_->stop();
        deadlineTimer_.cancel();
    }
    for (auto& [id, bar] : c_.bars().all()) {
        const auto s = c_.placement().screen(id);
        if (!s || c_.placement().isMovedByPerson(*bar)) continue;
        if (mode == HidingMode::off) bar->hide = BarHideMachine{};
        if (!fading && bar->faded) setFaded(*bar, false);
        if (bar->animating > 0 && mode != HidingMode::off) continue;
        c_.placement().place(*bar, *s, bar->panel->isVisible());
    }
    if (mode != HidingMode::off || fading) pointerTick();
}

bool BarHiding::applyShortcut() {
    const Preferences& prefs = c_.preferences();
    std::optional<KeyCombo> combo;
    bool unusable = false;
    if (!shortcutPaused_ && !c_.isStopped()) {
        combo = prefs.toggleBarsShortcut();
        // A stored entry that does not read as a usable combination is a failure, not "no shortcut".
        unusable = !combo && !prefs.defaults()->object(Preferences::Keys::toggleBarsShortcut).isAbsent();
    }
    const bool result = hotKey_->set(combo) && !unusable;
    if (allBarsHidden_ && !shortcutPaused_ && !c_.isStopped() && !hotKey_->combo()) {
        // Without a shortcut the hidden bars would have no way back.
        allBarsHidden_ = false;
        c_.monitor().poll(true, true);
    }
    return result;
}

void BarHiding::setAllBarsHidden(bool hidden) {
    if (hidden == allBarsHidden_) return;
    allBarsHidden_ = hidden;
    if (!hidden) {
        if (c_.isStopped()) return;
        c_.monitor().poll(true, true);
        return;
    }
    c_.bars().closeAll();
    // Nothing is on screen: what only serves visible bars stops at once (live icon timer, badge
    // reads, Dock reads).
    c_.content().pause();
    c_.placement().stopDockLocator();
}
