/*
 * Works out where each display's bar belongs and moves its panel there. The position comes from
 * the sample values, the saved snap, a converted old origin or a default, tried in that order.
 * Together with the model's size it gives a frame, and place() passes the resulting layout to
 * move(), which either jumps or slides the panel. New positions, resets and changes of the Dock's
 * place all end in place(). Each bar carries a time limit for its own moves and a count of running
 * slides, so window moves made here can be told from those of the user.
 */
#include <cmath>
#include <limits>

#include "Engine/Bar/BarSnapMath.h"
#include "Engine/Bar/DisplayUUIDText.h"
#include "Model/BarPanelLayout.h"
#include "Model/DockPlacement.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Support/NotificationCenter.h"
#include "Settings/BarPositionStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Bar.h"
#include "UI/Bar/BarControllerParts.h"
#include "UI/Bar/BarModel.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/DockPanel.h"

namespace {
// A window move within this time after one of our own moves is still ours (the window system
// reports it late).
constexpr double placementOwnMoveGrace = 0.4;
constexpr double placementSlideDuration = 0.2;
} // namespace

// Gives a copy of the screen's data, or nothing when no connected screen carries this ID, so
// callers must handle a display that has just gone.
std::optional<Platform::ScreenInfo> BarController::screen(uint32_t displayID) const {
    for (const auto& s : services().desktop->screens().screens())
        if (s.displayID && *s.displayID == displayID) return s;
    return std::nullopt;
}

std::string BarController::displayUUID(uint32_t displayID) const {
    return DisplayUUIDText::of(displayID, services().desktop->windowServer());
}

// The bar starts in the middle of the bottom edge, except on the display whose Dock lies along a
// horizontal edge, where it moves to the start. With the Dock at the bottom of display 1, display
// 1 gets start and display 2 gets middle; with the Dock on the left, both get middle.
SnapPosition BarController::defaultPosition(uint32_t displayID) const {
    const auto [dockDisplay, orientation] = dockInfo();
    if (dockDisplay && *dockDisplay == displayID && orientation != "left" && orientation != "right")
        return {BarEdge::bottom, BarSpot::start};
    return {BarEdge::bottom, BarSpot::middle};
}

// Can write the store while it looks up a position, because an old origin is converted on first
// use. The three counts serve only to measure the bar for that conversion; a sample or a saved
// snap returns before they are used.
SnapPosition BarController::resolvedPosition(const std::string& uuid, const Platform::ScreenInfo& screenInfo,
                                             int iconCount, int pinnedCount, int tail) {
    const uint32_t displayID = screenInfo.displayID.value_or(0);
    if (isSample) {
        if (auto it = samplePositions.find(displayID); it != samplePositions.end()) return it->second;
        return samplePosition;
    }
    if (auto snap = store.snap(uuid)) return *snap;
    // The flag retires an origin once it has been converted, so a display left without a snap
    // later falls through to the default. A display with no old origin is not flagged and is
    // simply checked again next time.
    if (!store.hasMigratedLegacy(uuid)) {
        if (auto origin = store.legacyPosition(uuid)) {
            const double s = preferences().iconSize();
            const Size old =
                BarSnapMath::barSize(BarEdge::bottom, s, iconCount, pinnedCount, tail, emptyTextWidth());
            // The old origin is relative to the screen's frame and belongs to a bar on the bottom
            // edge, so it is turned into a centre in global coordinates. With a screen starting at
            // x 1440, an origin of 100 and a width of 400, the centre is 1440 + 100 + 200 = 1740.
            const Point centre{screenInfo.frame.minX() + origin->x + old.width / 2,
                               screenInfo.frame.minY() + origin->y + old.height / 2};
            std::optional<SnapPosition> best;
            double bestDistance = std::numeric_limits<double>::infinity();
            // The snap whose centre lies nearest to the old one wins. The size is measured anew
            // for each candidate because it depends on the edge, and the strict comparison keeps
            // the earlier candidate on a tie.
            for (const auto& p : SnapPosition::all()) {
                const Size size =
                    BarSnapMath::barSize(p.edge, s, iconCount, pinnedCount, tail, emptyTextWidth());
                const Rect f = BarSnapMath::frame(p, size, screenInfo.visibleFrame);
                const double d = std::hypot(f.midX() - centre.x, f.midY() - centre.y);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = p;
                }
            }
            if (best) {
                store.setSnap(*best, uuid);
                store.markLegacyMigrated(uuid);
                return *best;
            }
        }
    }
    return defaultPosition(displayID);
}

SnapPosition BarController::position(uint32_t displayID) const {
    if (isSample) {
        if (auto it = samplePositions.find(displayID); it != samplePositions.end()) return it->second;
        return samplePosition;
    }
    const std::string uuid = displayUUID(displayID);
    const auto screenInfo = screen(displayID);
    // Without screen data no frame can be computed, so an old origin is left unconverted here and
    // only a saved snap or the default can answer.
    if (!screenInfo) {
        if (auto snap = store.snap(uuid)) return *snap;
        return defaultPosition(displayID);
    }
    // With no bar on the display the counts stay zero, and a conversion then measures an empty
    // bar.
    int open = 0, pinned = 0, tail = 0;
    if (const auto& bars = bars_.on(displayID); !bars.empty()) {
        const BarModel& m = bars.front()->panel->model();
        open = m.openCount();
        pinned = static_cast<int>(m.pinned().size());
        tail = m.tailCount();
    }
    // The one-time conversion of an old origin writes the store; the reader here is logically const.
    return const_cast<BarController*>(this)->resolvedPosition(uuid, *screenInfo, open, pinned, tail);
}

// A sample keeps its choice in memory and leaves the store alone. The loop runs over a copy of the
// list, so it stays valid if apply() leads to a change in the set, and it skips panels made for
// another UUID than the display has now.
void BarController::setPosition(const SnapPosition& p, uint32_t displayID) {
    const std::string uuid = displayUUID(displayID);
    if (isSample)
        samplePositions[displayID] = p;
    else
        store.setSnap(p, uuid);
    for (const auto& bar : BarSet::List(bars_.on(displayID)))
        if (bar->panel->displayUUID() == uuid) apply(p, *bar);
}

bool BarController::hasSavedPosition(uint32_t displayID) const {
    return store.savedUUIDs().contains(displayUUID(displayID));
}

// Applies the default directly instead of resolving again, so an old origin cannot be picked up in
// place of it.
void BarController::resetPosition(uint32_t displayID) {
    const std::string uuid = displayUUID(displayID);
    store.removePosition(uuid);
    for (const auto& bar : BarSet::List(bars_.on(displayID)))
        if (bar->panel->displayUUID() == uuid) apply(defaultPosition(displayID), *bar);
}

void BarController::resetAllPositions() {
    store.removeAllPositions();
    for (auto& [id, bar] : bars_.all())
        apply(defaultPosition(id), *bar);
}

std::set<std::string> BarController::savedPositionUUIDs() const {
    return store.savedUUIDs();
}

// Listens only to this controller's store. Without a notification centre the token is empty and
// the callback is not called.
Platform::ObserverToken BarController::observePositions(std::function<void()> changed) {
    auto* center = services().notifications;
    if (!center) return {};
    return center->observe(BarPositionStore::didChange, &store,
                           [changed = std::move(changed)](const Platform::Notification&) { changed(); });
}

Rect BarController::barFrame(const SnapPosition& p, Size size, const Platform::ScreenInfo& screenInfo) const {
    return BarSnapMath::frameBesideDock(p, size, screenInfo.frame, screenInfo.visibleFrame, dockPlacement);
}

Rect BarController::shownFrame(const Bar& bar, const Platform::ScreenInfo& screenInfo) const {
    return barFrame(bar.position, bar.panel->model().barSize(bar.position.edge), screenInfo);
}

// The settled frame is the bar's fully shown place, even while the bar is hidden. The layout that
// is really applied is asked for only after position, size and hidden state are up to date.
void BarController::place(Bar& bar, const Platform::ScreenInfo& screenInfo, bool animated) {
    DockPanel& panel = *bar.panel;
    panel.setEdge(bar.position.edge);
    const Rect shown = shownFrame(bar, screenInfo);
    panel.settledFrame = shown;
    if (panel.fullSize() != shown.size()) panel.setFullSize(shown.size());
    // With hiding switched off the bar counts as shown, whatever its own hide state says.
    const bool hidden = BarControllerParts::hidingMode(*this) != HidingMode::off && !bar.hide.shown;
    panel.setHiddenState(hidden);
    move(bar, desiredLayout(bar, screenInfo), animated);
    syncLabel(bar);
}

void BarController::move(Bar& bar, const BarPanelLayout& layout, bool animated) {
    DockPanel& panel = *bar.panel;
    const double now = services().clock->uptime();
    // The panel may be passing through its target during a slide to somewhere else. That slide is
    // cancelled first, and frame and offset are set again so that the target holds afterwards.
    if (panel.frame() == layout.panelFrame && panel.contentOffset() == layout.contentOffset) {
        panel.cancelSlide();
        panel.setFrame(layout.panelFrame);
        panel.setContentOffset(layout.contentOffset);
        if (panel.hasShadow()) panel.setHasShadow(false);
        return;
    }
    if (animated && panel.isVisible()) {
        // Covers the slide and the late reports after it: a slide begun at 10.0 is ours until
        // 10.6. The completion then renews the limit from the real end, in case the slide ran
        // longer.
        bar.ignoreMovesUntil = now + placementSlideDuration + placementOwnMoveGrace;
        panel.cancelSlide();
        // A count rather than a flag, since one slide can replace another before its completion
        // has run. With two under way the first completion lowers it from 2 to 1, and only the
        // second records the final frame.
        bar.animating += 1;
        const auto weak = life().weak();
        std::weak_ptr<DockPanel> weakPanel = bar.panel;
        Bar* raw = &bar;
        // The raw pointer is only compared, not followed, until the controller confirms that it
        // still lists the bar. Controller and panel are held weakly, so a running slide keeps
        // neither alive.
        panel.slide(layout, placementSlideDuration, [weak, weakPanel, raw](bool) {
            auto* self = weak.get();
            auto p = weakPanel.lock();
            if (!self || !p) return;
            // The bar is alive exactly while the controller still lists it.
            if (!self->bars().contains(raw)) return;
            raw->animating = std::max(raw->animating - 1, 0);
            if (raw->animating == 0) {
                raw->lastApplied = p->frame();
                raw->ignoreMovesUntil = self->services().clock->uptime() + placementOwnMoveGrace;
            }
            self->requestPointerEvaluation();
        });
        return;
    }
    // Set before the frame changes, because the report of the move can arrive while the frame is
    // being set.
    bar.ignoreMovesUntil = now + placementOwnMoveGrace;
    panel.cancelSlide();
    panel.setFrame(layout.panelFrame);
    panel.setContentOffset(layout.contentOffset);
    if (panel.hasShadow()) panel.setHasShadow(false);
    bar.lastApplied = panel.frame();
}

// Pending settle work and the user-moved mark go first, so neither can compete with the new
// position; clearing the mark also lets dockPlacementChanged() move the bar again. If the screen
// is gone, the position is still kept in the bar but nothing moves.
void BarController::apply(const SnapPosition& p, Bar& bar) {
    bar.settleWork.cancel();
    bar.userMoved = false;
    bar.position = p;
    DockPanel& panel = *bar.panel;
    panel.closePreview();
    panel.closeList();
    if (panel.isRecentPanelOpen()) {
        panel.hideRecentPanel();
        if (panel.onPreviewStateChanged) panel.onPreviewStateChanged();
    }
    if (auto s = screen(panel.displayID())) place(bar, *s, true);
}

// The Dock's place matters only while there is a bar to put beside it, so an empty set of bars
// answers no. syncDockRectMonitor() starts or stops the monitor by this.
bool BarController::dockRectWanted() const {
    if (isSample || isStopped() || !normalModeInForce()) return false;
    bool any = false;
    bars_.forEach([&](uint32_t, const Bar&) { any = true; });
    return any;
}

// The new placement is stored even when the controller is stopped, but no bar moves then. A bar
// the user has moved stays where it is; visible bars slide and the others jump.
void BarController::dockPlacementChanged(const std::optional<DockPlacement>& placement) {
    if (placement == dockPlacement) return;
    dockPlacement = placement;
    if (isStopped()) return;
    for (auto& [id, bar] : bars_.all()) {
        const auto s = screen(id);
        if (s && !bar->userMoved) place(*bar, *s, bar->panel->isVisible());
    }
}
