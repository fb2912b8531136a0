/*
 * Decides when bars slide away, fade or vanish altogether. Pointer moves, a deadline timer, posted
 * requests and window changes lead to pointerTick, which reads the shared input once and steps the
 * hiding machine of the bars on the active desktop. A step may place the bar, start a fade and
 * name a time to be asked again; the earliest such time sets the one timer. Placing a bar reads
 * the machine back through isHidden and desiredLayout, so the state must change before the bar is
 * placed. The shortcut works separately: it closes the bars and blocks ticks until they are wanted
 * again.
 */
#include "UI/Bar/Hiding/BarHiding.h"

#include <algorithm>
#include <map>

#include "Engine/Bar/BarHideLayout.h"
#include "Engine/Bar/BarSnapMath.h"
#include "Engine/Sensing/FrontWindowProbe.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Pointer.h"
#include "Platform/Support/Animator.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Hiding/PointerWatcher.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarFrames.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarServices.h"
#include "UI/Bar/Parts/BarSet.h"
#include "UI/Bar/PopUps/SamplePreviewLabelPanel.h"

namespace {
// Added to the timer's delay so that it fires just past the deadline; a tick slightly early would
// find the time not yet reached and have to wait again.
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
} // namespace

BarHiding::BarHiding(const BarServices& services, const Preferences& preferences, BarSet& bars,
                     BarFrames& frames, BarLooks& looks)
    : services_(services), preferences_(preferences), bars_(bars), frames_(frames), looks_(looks) {
    GlobalHotKey::Router* router = services_.hotKeyRouter;
    if (!router) {
        ownRouter_ = std::make_unique<GlobalHotKey::Router>(services_.desktop->hotKeys());
        router = ownRouter_.get();
    }
    // The hot key refers to the router, so ownRouter_ is declared before hotKey_ and is destroyed
    // after it.
    hotKey_ = std::make_unique<GlobalHotKey>(*services_.loop, *router);
}

BarHiding::~BarHiding() {
    // Ended first, so a callback still waiting in the loop finds no object and returns.
    life_.end();
    deadlineTimer_.cancel();
    if (watcher_) watcher_->stop();
}

void BarHiding::start() {
    const auto weak = life_.weak();
    // The handler is in place before applyShortcut registers the key, so the first press already
    // has something to run.
    hotKey_->onPress = [weak] {
        if (auto* self = weak.get()) self->setAllBarsHidden(!self->allBarsHidden_);
    };
    applyShortcut();
}

// An evaluation already posted to the loop may still run after this, but it sees the watcher
// stopped and does not tick.
void BarHiding::stop() {
    hotKey_->set(std::nullopt);
    if (watcher_) watcher_->stop();
    deadlineTimer_.cancel();
}

std::unique_ptr<PointerWatcher> BarHiding::makePointerWatcher() {
    const auto weak = life_.weak();
    // The reported point is ignored: pointerTick reads the location itself, so moves, timers and
    // posted requests take the same path.
    return std::make_unique<PointerWatcher>(*services_.pointer, *services_.loop, [weak](Point) {
        auto* self = weak.get();
        if (!self) return;
        self->looks_.pointerActive();
        self->pointerTick();
    });
}

bool BarHiding::watcherRunning() const {
    return watcher_ && watcher_->isRunning();
}

std::vector<Rect> BarHiding::frontAppWindowFrames() const {
    auto& desktop = *services_.desktop;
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

// Does nothing while the shortcut hides the bars, or while both hiding and fading are off.
void BarHiding::pointerTick() {
    if (allBarsHidden_) return;
    BarHideStep::Tick tick;
    tick.mode = preferences_.hidingMode();
    tick.fading = preferences_.fadeUntilHovered();
    if (tick.mode == HidingMode::off && !tick.fading) return;
    auto& pointer = *services_.pointer;
    tick.pointer = pointer.location();
    tick.now = services_.clock->uptime();
    tick.leftDown = (pointer.pressedButtons() & Platform::PointerButton::left) != 0;
    tick.strip = BarHideLayout::stripWidth(preferences_.leaveStrip());

    // Placing may close a bar's pop-ups, which may ask for another evaluation: walk a copy.
    std::map<uint32_t, BarSet::List> all;
    for (auto& [id, bar] : bars_.all())
        all[id].push_back(bar);
    std::vector<std::optional<double>> deadlines;
    for (const auto& [id, bars] : all) {
        const auto s = frames_.screen(id);
        if (!s) continue;
        // A bar on another desktop is not stepped and adds no deadline, so its state stays as it
        // was.
        for (const auto& bar : bars)
            if (bar->panel->isOnActiveDesktop()) deadlines.push_back(tickBar(*bar, *s, tick));
    }
    // With deadlines at 12.4 and 12.9 the timer is set for 12.4; that tick asks the bars again and
    // sets the next one.
    scheduleDeadline(PointerDeadlines::earliest(deadlines), tick.now);
}

std::optional<double> BarHiding::tickBar(Bar& bar, const Platform::ScreenInfo& s,
                                         const BarHideStep::Tick& tick) {
    BarHideStep::BarLook look;
    look.edge = bar.position.edge;
    look.screen = s.frame;
    look.usable = hidingUsableArea(s);
    look.shown = frames_.shownFrame(bar, s);
    look.sharedEdge = isSharedEdge(bar, s);
    look.covered = isCovered(bar, s);
    look.busy = hidingPanelBusy(*bar.panel);
    look.userMoved = frames_.isMovedByPerson(bar);
    // The lookup adds a fresh state for a bar met for the first time. The step updates the machine
    // before the slide below is placed, because placement asks that machine whether the bar is
    // hidden.
    const auto out = BarHideStep::step(states_[&bar].machine, tick, look);
    if (out.slide) frames_.place(bar, s, true);
    if (out.faded) setFaded(bar, *out.faded);
    return out.deadline;
}

void BarHiding::scheduleDeadline(std::optional<double> deadline, double now) {
    deadlineTimer_.cancel();
    if (!deadline) return;
    const auto weak = life_.weak();
    // A deadline already past is clamped to zero and still goes through the loop. Deadline 100.5
    // at time 100.2 gives a delay of 0.305.
    deadlineTimer_ = services_.loop->timer(std::max(*deadline - now, 0.0) + hidingDeadlineSlack,
                                           hidingDeadlineTolerance, false, [weak] {
                                               auto* self = weak.get();
                                               if (!self) return;
                                               // The fired timer is dropped before the tick, which
                                               // may store a new one here.
                                               self->deadlineTimer_ = {};
                                               self->pointerTick();
                                           });
}

const BarHiding::BarState& BarHiding::state(const Bar& bar) const {
    // This const lookup must not add entries, so an unknown bar gets a shared default.
    static const BarState fresh;
    const auto it = states_.find(&bar);
    return it == states_.end() ? fresh : it->second;
}

// Resets only the machine; the fade flag stays, because it has to keep matching the panel's alpha.
void BarHiding::barSettled(const Bar& bar) {
    if (auto it = states_.find(&bar); it != states_.end()) it->second.machine = BarHideMachine{};
}

// States are keyed by address, so a leftover entry could be picked up by a later bar allocated at
// the same place.
void BarHiding::barClosed(const Bar& bar) {
    states_.erase(&bar);
}

// With hiding off the answer is false whatever the machine last said.
bool BarHiding::isHidden(const Bar& bar) const {
    return preferences_.hidingMode() != HidingMode::off && !state(bar).machine.shown;
}

BarPanelLayout BarHiding::desiredLayout(const Bar& bar, const Platform::ScreenInfo& s) const {
    return BarHideLayout::layout(bar.position.edge, frames_.shownFrame(bar, s), hidingUsableArea(s),
                                 BarHideLayout::stripWidth(preferences_.leaveStrip()), isHidden(bar));
}

bool BarHiding::isSharedEdge(const Bar& bar, const Platform::ScreenInfo& s) const {
    std::vector<Rect> others;
    for (const auto& o : services_.desktop->screens().screens())
        if (!o.displayID || *o.displayID != bar.panel->displayID()) others.push_back(o.frame);
    return BarSnapMath::isSharedEdge(bar.position.edge, frames_.shownFrame(bar, s), s.frame, others);
}

// Window frames count y downwards while screen and bar frames count it upwards, so both are
// flipped using the first screen's height. On a 900-high screen, a bar from 10 to 70 above the
// bottom lies 830 to 890 below the top.
bool BarHiding::isCovered(const Bar& bar, const Platform::ScreenInfo& s) const {
    if (preferences_.hidingMode() != HidingMode::hideWhenCovered) return false;
    const auto screens = services_.desktop->screens().screens();
    if (screens.empty()) return false;
    const double H = screens.front().frame.height;
    return CoverRule::isCovered(frontWindowFrames_, Platform::Screens::flipped(s.frame, H),
                                Platform::Screens::flipped(frames_.shownFrame(bar, s), H));
}

// Outside hide-when-covered the window list is not read and the stored frames are emptied, so
// leaving that mode can itself count as a change.
bool BarHiding::refreshFrontWindows() {
    std::vector<Rect> frames;
    if (preferences_.hidingMode() == HidingMode::hideWhenCovered) frames = frontAppWindowFrames();
    const bool changed = frames != frontWindowFrames_;
    frontWindowFrames_ = std::move(frames);
    return changed;
}

void BarHiding::windowsChanged() {
    // The refresh stands first so the stored frames are updated even while the watcher is stopped.
    if (refreshFrontWindows() && watcherRunning()) pointerTick();
}

// The flag changes as the fade starts, so later ticks asking for the same state do not restart it.
// A faded panel also ignores the mouse.
void BarHiding::setFaded(Bar& bar, bool faded) {
    bool& now = states_[&bar].faded;
    if (now == faded) return;
    now = faded;
    DockPanel& panel = *bar.panel;
    panel.window().setIgnoresMouse(faded);
    // Starts from the current alpha, so reversing halfway does not jump: from 0.625 back to 1, the
    // midpoint is 0.8125.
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
    if (services_.animator)
        services_.animator->animate(hidingFadeDuration, Platform::Easing::easeInEaseOut, apply);
    else
        apply(1.0);
}

// Several requests in one turn collapse into one posted tick, which runs after the caller has
// finished changing its state.
void BarHiding::requestPointerEvaluation() {
    if (!watcherRunning() || evaluationQueued_) return;
    evaluationQueued_ = true;
    const auto weak = life_.weak();
    services_.loop->post([weak] {
        auto* self = weak.get();
        if (!self) return;
        // Cleared before the tick, so a request made during it can queue another.
        self->evaluationQueued_ = false;
        if (self->watcherRunning()) self->pointerTick();
    });
}

// The front windows are read first, since the closing tick judges covering by them. Then the
// watcher is set to match the settings, bars are placed, and the tick runs on their new state.
void BarHiding::applyBehavior() {
    if (looks_.isStopped()) return;
    const HidingMode mode = preferences_.hidingMode();
    const bool fading = preferences_.fadeUntilHovered();
    refreshFrontWindows();
    if (mode != HidingMode::off || fading) {
        if (!watcher_ && services_.pointer) watcher_ = makePointerWatcher();
        if (watcher_) watcher_->start();
    } else {
        if (watcher_) watcher_->stop();
        deadlineTimer_.cancel();
    }
    for (auto& [id, bar] : bars_.all()) {
        const auto s = frames_.screen(id);
        if (!s || frames_.isMovedByPerson(*bar)) continue;
        if (mode == HidingMode::off) states_[bar.get()].machine = BarHideMachine{};
        // Needed here because pointerTick returns early once hiding and fading are both off, which
        // would leave the bar faded and deaf to the mouse.
        if (!fading && state(*bar).faded) setFaded(*bar, false);
        // With hiding on, a bar in mid-slide is left to finish; with hiding off it is placed
        // regardless, so one on its way out comes back.
        if (bar->animating > 0 && mode != HidingMode::off) continue;
        frames_.place(*bar, *s, bar->panel->isVisible());
    }
    if (mode != HidingMode::off || fading) pointerTick();
}

// While paused or stopped the combination stays empty, which takes the key off without counting as
// a failure.
bool BarHiding::applyShortcut() {
    const Preferences& prefs = preferences_;
    std::optional<KeyCombo> combo;
    bool unusable = false;
    if (!shortcutPaused_ && !looks_.isStopped()) {
        combo = prefs.toggleBarsShortcut();
        // A stored entry that does not read as a usable combination is a failure, not "no shortcut".
        unusable = !combo && !prefs.defaults()->object(Preferences::Keys::toggleBarsShortcut).isAbsent();
    }
    const bool result = hotKey_->set(combo) && !unusable;
    // Checked after set, so it covers a refused key as well as a removed one. A pause is excluded,
    // as the shortcut is then off only for a while.
    if (allBarsHidden_ && !shortcutPaused_ && !looks_.isStopped() && !hotKey_->combo()) {
        // Without a shortcut the hidden bars would have no way back.
        allBarsHidden_ = false;
        looks_.lookAfresh();
    }
    return result;
}

void BarHiding::setAllBarsHidden(bool hidden) {
    if (hidden == allBarsHidden_) return;
    // Set before the bars close, so a tick or a pass triggered by the closing already sees them as
    // hidden.
    allBarsHidden_ = hidden;
    if (!hidden) {
        // Once stopped, only the flag changes and no bars are brought back.
        if (looks_.isStopped()) return;
        looks_.lookAfresh();
        return;
    }
    bars_.closeAll();
    // Nothing is on screen: what only serves visible bars stops at once (live icon timer, badge
    // reads, Dock reads).
    looks_.barsAway();
}
