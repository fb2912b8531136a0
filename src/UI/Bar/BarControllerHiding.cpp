/*
 * Decides from the pointer, the front app's windows and the preferences whether each bar is shown,
 * slid away or faded, and puts the answer on screen. A pointer move, a queued request or the
 * deadline timer leads to pointerTick, which feeds every bar's hide machine, moves the bars whose
 * state flipped and arms one timer for the next deadline. applyBehavior brings the watcher, the
 * timer and the bars in line with the current preferences. The cover check reads frames stored by
 * refreshFrontWindows, so that has to run before a tick for the answer to be current. The shortcut
 * and the switch that hides all bars at once live here too.
 */
#include <cmath>

#include "Engine/Actions/GlobalHotKey.h"
#include "Engine/Bar/BarHideLayout.h"
#include "Engine/Bar/BarSnapMath.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Engine/Sensing/FrontWindowProbe.h"
#include "Model/BarPanelLayout.h"
#include "Model/HidingMode.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Pointer.h"
#include "Platform/Support/Animator.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Coordinator/Bar.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/BarControllerParts.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/Placement/PointerWatcher.h"
#include "UI/Bar/Placement/SnapOverlayPanel.h"
#include "UI/Bar/PopUps/SamplePreviewLabelPanel.h"

namespace {
// Added to each delay so that the tick lands just past the deadline instead of right on it.
constexpr double hidingDeadlineSlack = 0.005;
constexpr double hidingDeadlineTolerance = 0.01;
constexpr double hidingFadeDuration = 0.15;
constexpr double hidingFadedAlpha = 0.25;

Rect hidingUsableArea(const Platform::ScreenInfo& s) {
    return BarHideLayout::usableArea(s.frame, s.visibleFrame);
}

/// Something on the bar keeps it shown: a pop-up, a menu or a drag of its own.
bool hidingPanelBusy(DockPanel& p) {
    // pointerTick uses the answer twice: it holds the bar in the hide machine and it keeps the bar
    // from fading.
    return p.previewIconIndex().has_value() || p.isRecentPanelOpen() || p.shownList().has_value() ||
           p.isMenuOpen() || p.pinnedDragStarted() || p.openDragStarted() || p.listDragActive();
}

// Distance to the nearest point of the rectangle, 0 inside it or on its border. With x from 100 to
// 200 and y from 0 to 50, the point (230, 90) gives dx 30 and dy 40, so 50.
double hidingDistance(const Rect& r, Point p) {
    const double dx = std::max({r.minX() - p.x, 0.0, p.x - r.maxX()});
    const double dy = std::max({r.minY() - p.y, 0.0, p.y - r.maxY()});
    return std::hypot(dx, dy);
}
} // namespace

// Reads the stored value afresh on each call. An absent entry, one that is not text and an unknown
// word all mean off.
HidingMode BarControllerParts::hidingMode(BarController& c) {
    const auto value = c.preferences().defaults()->object(Preferences::Keys::hidingMode);
    if (const std::string* text = value.asString()) return hidingModeFromRaw(*text).value_or(HidingMode::off);
    return HidingMode::off;
}

// Needs a pointer service, which applyBehavior checks before calling. The callback holds only a
// weak reference to the controller and ignores the point it is given, because pointerTick reads
// the location itself.
std::unique_ptr<PointerWatcher> BarControllerParts::makePointerWatcher(BarController& c) {
    const auto weak = c.life().weak();
    return std::make_unique<PointerWatcher>(*c.services().pointer, *c.services().loop, [weak](Point) {
        auto* self = weak.get();
        if (!self) return;
        BarController& ctl = *self;
        // Pointer moves are activity: a monitor idling at its slow pace takes a look at once.
        if (ctl.monitor().noteActivity()) {
            // Cleared before the poll, so that the poll has no earlier signature to match against.
            ctl.monitor().lastSignature.reset();
            ctl.monitor().poll(false, false);
        }
        ctl.pointerTick();
    });
}

// Returns the frames as the window server reports them. isCovered converts the bar and screen
// frames to match, so these must not be flipped here. Without a frontmost app the list is empty.
std::vector<Rect> BarControllerParts::frontAppWindowFrames(BarController& c) {
    auto& desktop = *c.services().desktop;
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

void BarController::pointerTick() {
    if (allBarsHidden) return;
    const HidingMode mode = BarControllerParts::hidingMode(*this);
    const bool fading = fadeUntilHovered();
    if (mode == HidingMode::off && !fading) return;
    auto& pointer = *services().pointer;
    // Pointer, time and button state are read once, so all bars in this pass are judged on the
    // same moment.
    const Point p = pointer.location();
    const double now = services().clock->uptime();
    const bool leftDown = (pointer.pressedButtons() & Platform::PointerButton::left) != 0;
    const double strip = BarHideLayout::stripWidth(preferences().leaveStrip());
    std::vector<std::optional<double>> deadlines;

    // Placing may close a bar's pop-ups, which may ask for another evaluation: walk a copy.
    std::map<uint32_t, BarSet::List> all;
    for (auto& [id, bar] : bars_.all())
        all[id].push_back(bar);
    for (const auto& [id, bars] : all) {
        const auto s = placement().screen(id);
        if (!s) continue;
        const Rect usable = hidingUsableArea(*s);
        for (const auto& barRef : bars) {
            Bar& bar = *barRef;
            DockPanel& panel = *bar.panel;
            // A bar on another desktop keeps its hide state as it is and adds no deadline.
            if (!panel.isOnActiveDesktop()) continue;
            const Rect shown = placement().shownFrame(bar, *s);
            const bool shared = isSharedEdge(bar, *s);
            const Rect hiddenFrame = BarHideLayout::hiddenFrame(bar.position.edge, shown, usable, strip);
            const Rect stripRect = BarHideLayout::strip(hiddenFrame, usable);
            const bool inStrip = !stripRect.isEmpty() && stripRect.contains(p);
            const bool inside = shown.contains(p) || inStrip;
            const bool busy = hidingPanelBusy(panel);
            // A pressed left button holds the bar only while the pointer is on it; a drag
            // elsewhere on the screen does not.
            const bool hold = busy || (inside && leftDown) || bar.userMoved;
            if (mode != HidingMode::off) {
                const bool covered = isCovered(bar, *s);
                const bool atEdge =
                    BarHideLayout::pointerAtEdge(bar.position.edge, p, s->frame, shown, shared);
                // A shown bar counts its whole frame as hovered, a hidden one only the strip left
                // on screen. Otherwise a pointer resting where the bar used to be would bring it
                // back.
                const bool pointerInside = bar.hide.shown ? inside : inStrip;
                const bool wasShown = bar.hide.shown;
                BarHideMachine::Inputs in;
                in.mode = mode;
                in.pointerInside = pointerInside;
                in.pointerAtEdge = atEdge;
                in.hold = hold;
                in.covered = covered;
                in.now = now;
                const bool nowShown = bar.hide.update(in);
                // Only a flip moves the bar. One the user has moved still updates its state but
                // stays where it was put.
                if (nowShown != wasShown && !bar.userMoved) placement().place(bar, *s, true);
                // Asked after the update, so the deadline belongs to the new state.
                deadlines.push_back(bar.hide.deadline(now));
            }
            if (fading) {
                // Measured after the hide update, so desiredLayout already follows the new state.
                // Touching the border gives 0 and counts as hovered.
                const bool faded = busy ? false : hidingDistance(desiredLayout(bar, *s).panelFrame, p) > 0;
                setFaded(bar, faded);
            }
        }
    }
    scheduleDeadline(PointerDeadlines::earliest(deadlines), now);
}

// Replaces the pending timer, and with no deadline just cancels it. A deadline of 50.30 at time
// 50.10 gives a delay of 0.205 seconds; one already past is clamped to 0 and fires after 0.005.
void BarController::scheduleDeadline(std::optional<double> deadline, double now) {
    deadlineTimer.cancel();
    if (!deadline) return;
    const auto weak = life().weak();
    deadlineTimer = services().loop->timer(std::max(*deadline - now, 0.0) + hidingDeadlineSlack,
                                           hidingDeadlineTolerance, false, [weak] {
                                               auto* self = weak.get();
                                               if (!self) return;
                                               // The spent handle is cleared first, because
                                               // pointerTick may store a new timer in the same
                                               // field.
                                               self->deadlineTimer = {};
                                               self->pointerTick();
                                           });
}

BarPanelLayout BarController::desiredLayout(Bar& bar, const Platform::ScreenInfo& s) {
    const Rect shown = placement().shownFrame(bar, s);
    const bool hidden = BarControllerParts::hidingMode(*this) != HidingMode::off && !bar.hide.shown;
    return BarHideLayout::layout(bar.position.edge, shown, hidingUsableArea(s),
                                 BarHideLayout::stripWidth(preferences().leaveStrip()), hidden);
}

bool BarController::isSharedEdge(const Bar& bar, const Platform::ScreenInfo& s) const {
    std::vector<Rect> others;
    // The bar's own display is left out, since it would be compared with itself. A screen without
    // an ID counts as another display.
    for (const auto& o : services().desktop->screens().screens())
        if (!o.displayID || *o.displayID != bar.panel->displayID()) others.push_back(o.frame);
    return BarSnapMath::isSharedEdge(bar.position.edge, placement().shownFrame(bar, s), s.frame, others);
}

bool BarController::isCovered(const Bar& bar, const Platform::ScreenInfo& s) const {
    // The other modes never ask about windows. The cast is needed only because hidingMode takes a
    // non-const controller; it just reads a preference.
    if (BarControllerParts::hidingMode(const_cast<BarController&>(*this)) != HidingMode::hideWhenCovered)
        return false;
    const auto screens = services().desktop->screens().screens();
    if (screens.empty()) return false;
    // The first screen's height is the flip axis for every display, not the height of the bar's
    // own screen.
    const double H = screens.front().frame.height;
    return CoverRule::isCovered(frontAppWindowFramesCG, Platform::Screens::flipped(s.frame, H),
                                Platform::Screens::flipped(placement().shownFrame(bar, s), H));
}

// Returns whether the stored frames differ from before; the same windows in another order count as
// a change. In the other modes the provider is not called and the list is emptied, so no old
// frames linger.
bool BarController::refreshFrontWindows() {
    std::vector<Rect> frames;
    if (BarControllerParts::hidingMode(*this) == HidingMode::hideWhenCovered)
        frames = frontAppWindowsProvider();
    const bool changed = frames != frontAppWindowFramesCG;
    frontAppWindowFramesCG = std::move(frames);
    return changed;
}

void BarController::setFaded(Bar& bar, bool faded) {
    if (bar.faded == faded) return;
    bar.faded = faded;
    DockPanel& panel = *bar.panel;
    // Set at once, not at the end of the animation, so clicks pass through a fading bar from the
    // start. Hover is therefore judged from the pointer's location in pointerTick and not from
    // window events.
    panel.window().setIgnoresMouse(faded);
    // Starting from the present alpha lets a fade that is reversed halfway continue without a
    // jump. From 1.0 to 0.25, the halfway step gives 0.625.
    const double from = panel.alpha();
    const double to = faded ? hidingFadedAlpha : 1.0;
    std::weak_ptr<DockPanel> weakPanel = bar.panel;
    SamplePreviewLabelPanel* label = bar.previewLabel.get();
    const auto weak = life().weak();
    auto apply = [weakPanel, weak, label, from, to](double f) {
        auto p = weakPanel.lock();
        if (!p) return;
        const double a = from + (to - from) * f;
        p->setAlpha(a);
        // The label belongs to the bar; it is alive while the panel's bar still lists it.
        if (label && !weak.expired()) BarControllerParts::setLabelAlpha(*label, a);
    };
    if (services().animator)
        services().animator->animate(hidingFadeDuration, Platform::Easing::easeInEaseOut, apply);
    else
        apply(1.0);
}

bool BarController::fadeUntilHovered() const {
    return preferences().fadeUntilHovered();
}

// Merges requests made in one turn of the loop into a single tick. The flag drops before the tick,
// so a request made during it is queued anew, and the watcher is checked again because it may have
// stopped meanwhile.
void BarController::requestPointerEvaluation() {
    if (!watcher || !watcher->isRunning() || evaluationQueued) return;
    evaluationQueued = true;
    const auto weak = life().weak();
    services().loop->post([weak] {
        auto* self = weak.get();
        if (!self) return;
        self->evaluationQueued = false;
        if (self->watcher && self->watcher->isRunning()) self->pointerTick();
    });
}

void BarController::applyBehavior() {
    if (isStopped()) return;
    const HidingMode mode = BarControllerParts::hidingMode(*this);
    const bool fading = fadeUntilHovered();
    refreshFrontWindows();
    if (!watcher && services().pointer) watcher = BarControllerParts::makePointerWatcher(*this);
    if (mode != HidingMode::off || fading) {
        if (watcher) watcher->start();
    } else {
        if (watcher) watcher->stop();
        deadlineTimer.cancel();
    }
    for (auto& [id, bar] : bars_.all()) {
        const auto s = placement().screen(id);
        if (!s || bar->userMoved) continue;
        // A fresh machine drops any hidden state, so the placing below brings the bar back once
        // hiding is off.
        if (mode == HidingMode::off) bar->hide = BarHideMachine{};
        if (!fading && bar->faded) setFaded(*bar, false);
        // With hiding on, a bar still in motion is left to finish; with hiding off it is placed
        // regardless.
        if (bar->animating > 0 && mode != HidingMode::off) continue;
        placement().place(*bar, *s, bar->panel->isVisible());
    }
    if (mode != HidingMode::off || fading) pointerTick();
}

void BarController::syncGlass() {
    const bool on = preferences().glassEffect();
    bars_.forEach([on](uint32_t, Bar& bar) {
        bar.panel->setGlass(on);
        if (bar.previewLabel) BarControllerParts::setLabelGlass(*bar.previewLabel, on);
    });
}

bool BarController::applyShortcut() {
    std::optional<KeyCombo> combo;
    bool unusable = false;
    if (!shortcutPaused && !isStopped()) {
        combo = preferences().toggleBarsShortcut();
        // A stored entry that does not read as a usable combination is a failure, not "no shortcut".
        unusable =
            !combo && !preferences().defaults()->object(Preferences::Keys::toggleBarsShortcut).isAbsent();
    }
    // The key is set before the stored entry is judged, so an unreadable entry also releases the
    // previous combination. While paused or stopped the combination is empty.
    const bool result = hotKey->set(combo) && !unusable;
    if (allBarsHidden && !shortcutPaused && !isStopped() && !hotKey->combo()) {
        // Without a shortcut the hidden bars would have no way back.
        allBarsHidden = false;
        monitor().poll(true, true);
    }
    return result;
}

void BarController::setAllBarsHidden(bool hidden) {
    if (hidden == allBarsHidden) return;
    // Changed before the poll or the closing, since code run from there, such as pointerTick,
    // checks this flag.
    allBarsHidden = hidden;
    if (!hidden) {
        if (isStopped()) return;
        monitor().poll(true, true);
        return;
    }
    bars_.closeAll();
    // Nothing is on screen: the components that only serve visible bars stop at once.
    BarControllerParts::pauseForHiddenBars(*this);
}
