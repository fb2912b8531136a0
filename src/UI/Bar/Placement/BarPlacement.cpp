/*
 * Turns a display's snap position into panel frames. A position is looked up in the store,
 * converted from an old origin or taken from the default; apply() writes it to the bar, place()
 * works out size and frame, and move() sets or slides the panel. Each bar has a FrameState whose
 * `lastApplied` is the frame the program set last, which is how later move reports are told from a
 * person's drag. A new Dock placement runs through place() again for every bar not being dragged.
 * setVisibility() must come before the first placing, and the delayed callbacks reach this object
 * through a weak handle.
 */
#include "UI/Bar/Placement/BarPlacement.h"

#include <algorithm>

#include "Engine/Bar/BarPlacementRules.h"
#include "Engine/Bar/BarSnapMath.h"
#include "Engine/Bar/DisplayUUIDText.h"
#include "Engine/Sensing/DockRectMonitor.h"
#include "Model/BarPanelLayout.h"
#include "Model/DockPlacement.h"
#include "Platform/Desktop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Pointer.h"
#include "Settings/BarPositionStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarServices.h"
#include "UI/Bar/Parts/BarSet.h"
#include "UI/Bar/Parts/BarVisibility.h"
#include "UI/Bar/Placement/BarPlacementState.h"

namespace {
constexpr double placementSlideDuration = 0.2;
} // namespace

BarPlacement::BarPlacement(const BarServices& services, const Preferences& preferences,
                           BarPositionStore& store, const BarSet& bars, BarLooks& looks)
    : services_(services), preferences_(preferences), store_(store), bars_(bars), looks_(looks) {}

BarPlacement::~BarPlacement() {
    // Ended first, so that a slide, settle or locator callback arriving from here on gets null
    // from its weak handle and returns.
    life_.end();
    stopDockLocator();
}

BarPlacement::FrameState& BarPlacement::state(const Bar& bar) {
    auto& slot = frames_[&bar];
    if (!slot) {
        slot = std::make_unique<FrameState>();
        // Starts from the frame the panel already has, so there is a known frame to compare with
        // before the first placing.
        slot->lastApplied = bar.panel->frame();
    }
    return *slot;
}

void BarPlacement::barOpened(const Bar& bar) {
    // Called for its side effect: it creates the state now, while the panel still stands at its
    // first frame.
    state(bar);
}

const BarPlacement::FrameState* BarPlacement::findState(const Bar& bar) const {
    const auto it = frames_.find(&bar);
    return it == frames_.end() ? nullptr : it->second.get();
}

bool BarPlacement::isMovedByPerson(const Bar& bar) const {
    const FrameState* s = findState(bar);
    return s && s->movedByPerson;
}

void BarPlacement::barClosed(const Bar& bar) {
    const auto it = frames_.find(&bar);
    if (it == frames_.end()) return;
    // Out of the map first: closing the overlay must not find the state half gone.
    std::unique_ptr<FrameState> gone = std::move(it->second);
    frames_.erase(it);
    // A settle still pending would otherwise fire for a closed bar.
    gone->settleWork.cancel();
    if (gone->snapOverlay) gone->snapOverlay->close();
}

std::optional<Platform::ScreenInfo> BarPlacement::screen(uint32_t displayID) const {
    for (const auto& s : services_.desktop->screens().screens())
        if (s.displayID && *s.displayID == displayID) return s;
    return std::nullopt;
}

std::string BarPlacement::displayUUID(uint32_t displayID) const {
    return DisplayUUIDText::of(displayID, services_.desktop->windowServer());
}

SnapPosition BarPlacement::defaultPosition(uint32_t displayID) const {
    // Checked before `dockInfo_` is called, so with a fallback set the Dock is not asked. Without
    // one, setDockInfo() must have been called, because calling an empty std::function throws.
    if (fallback_) return *fallback_;
    const auto [dockDisplay, orientation] = dockInfo_();
    return BarPlacementRules::defaultPosition(displayID, fallback_, dockDisplay, orientation);
}

// Saved snap first, then an old origin not yet converted, then the default. The default is not
// stored, so a display without a saved position keeps following the fallback or the Dock.
SnapPosition BarPlacement::resolvedPosition(const std::string& uuid, const Platform::ScreenInfo& screenInfo,
                                            int iconCount, int pinnedCount, int tail) {
    const uint32_t displayID = screenInfo.displayID.value_or(0);
    if (auto snap = store_.snap(uuid)) return *snap;
    if (!store_.hasMigratedLegacy(uuid)) {
        if (auto origin = store_.legacyPosition(uuid)) {
            // The old origin is read together with the size of a bar along the bottom edge, built
            // from the counts passed in, to find the snap position it comes closest to.
            const Size old = BarSnapMath::barSize(BarEdge::bottom, preferences_.iconSize(), iconCount,
                                                  pinnedCount, tail, services_.measuredEmptyTextWidth());
            const SnapPosition best =
                BarPlacementRules::legacySnap(*origin, old, screenInfo.frame, screenInfo.visibleFrame);
            // Saved as well as marked: the next call returns at the first check, and after a reset
            // the mark keeps the old origin from coming back.
            store_.setSnap(best, uuid);
            store_.markLegacyMigrated(uuid);
            return best;
        }
    }
    return defaultPosition(displayID);
}

SnapPosition BarPlacement::position(uint32_t displayID) const {
    const std::string uuid = displayUUID(displayID);
    const auto screenInfo = screen(displayID);
    // Without a screen there are no frames to convert an old origin with, so only the saved snap
    // or the default can answer.
    if (!screenInfo) {
        if (auto snap = store_.snap(uuid)) return *snap;
        return defaultPosition(displayID);
    }
    int open = 0, pinned = 0, tail = 0;
    // The counts serve only the conversion of an old origin. The display's first bar stands for
    // all of them; with no bar they stay zero.
    if (const auto& bars = bars_.on(displayID); !bars.empty()) {
        const BarModel& m = bars.front()->panel->model();
        open = m.openCount();
        pinned = static_cast<int>(m.pinned().size());
        tail = m.tailCount();
    }
    // The one-time conversion of an old origin writes the store; the reader here is logically const.
    return const_cast<BarPlacement*>(this)->resolvedPosition(uuid, *screenInfo, open, pinned, tail);
}

void BarPlacement::setPosition(const SnapPosition& p, uint32_t displayID) {
    const std::string uuid = displayUUID(displayID);
    store_.setSnap(p, uuid);
    // Walks a copy of the list, since apply() closes pop-ups and calls hooks that could change the
    // set. The UUID check passes over a bar whose panel carries another UUID than the one just
    // saved.
    for (const auto& bar : BarSet::List(bars_.on(displayID)))
        if (bar->panel->displayUUID() == uuid) apply(p, *bar);
}

bool BarPlacement::hasSavedPosition(uint32_t displayID) const {
    return store_.savedUUIDs().contains(displayUUID(displayID));
}

void BarPlacement::resetPosition(uint32_t displayID) {
    const std::string uuid = displayUUID(displayID);
    store_.removePosition(uuid);
    for (const auto& bar : BarSet::List(bars_.on(displayID)))
        if (bar->panel->displayUUID() == uuid) apply(defaultPosition(displayID), *bar);
}

void BarPlacement::resetAllPositions() {
    store_.removeAllPositions();
    for (auto& [id, bar] : bars_.all())
        apply(defaultPosition(id), *bar);
}

std::set<std::string> BarPlacement::savedPositionUUIDs() const {
    return store_.savedUUIDs();
}

Platform::ObserverToken BarPlacement::observePositions(std::function<void()> changed) {
    auto* center = services_.notifications;
    if (!center) return {};
    return center->observe(BarPositionStore::didChange, &store_,
                           [changed = std::move(changed)](const Platform::Notification&) { changed(); });
}

Rect BarPlacement::barFrame(const SnapPosition& p, Size size, const Platform::ScreenInfo& screenInfo) const {
    return BarSnapMath::frameBesideDock(p, size, screenInfo.frame, screenInfo.visibleFrame, dockPlacement_);
}

Rect BarPlacement::shownFrame(const Bar& bar, const Platform::ScreenInfo& screenInfo) const {
    return barFrame(bar.position, bar.panel->model().barSize(bar.position.edge), screenInfo);
}

void BarPlacement::place(Bar& bar, const Platform::ScreenInfo& screenInfo, bool animated) {
    DockPanel& panel = *bar.panel;
    // The edge is set before anything else because the size depends on it. The settled frame, full
    // size and hidden state follow before move(), so the panel already holds them when its frame
    // changes.
    panel.setEdge(bar.position.edge);
    const Rect shown = shownFrame(bar, screenInfo);
    panel.settledFrame = shown;
    if (panel.fullSize() != shown.size()) panel.setFullSize(shown.size());
    panel.setHiddenState(visibility_->isHidden(bar));
    move(bar, visibility_->desiredLayout(bar, screenInfo), animated);
    looks_.barChanged(bar);
}

void BarPlacement::move(Bar& bar, const BarPanelLayout& layout, bool animated) {
    DockPanel& panel = *bar.panel;
    // Already at the target: a slide still under way is cancelled so it cannot carry the panel
    // off, and both values are set once more in case the cancel changed them.
    if (panel.frame() == layout.panelFrame && panel.contentOffset() == layout.contentOffset) {
        panel.cancelSlide();
        panel.setFrame(layout.panelFrame);
        panel.setContentOffset(layout.contentOffset);
        if (panel.hasShadow()) panel.setHasShadow(false);
        return;
    }
    if (animated && panel.isVisible()) {
        panel.cancelSlide();
        // Counts slides whose completion has not run yet. With two overlapping, the first
        // completion takes 2 to 1 and records nothing; the second reaches 0 and stores the frame
        // where the panel came to rest.
        bar.animating += 1;
        const auto weak = life_.weak();
        std::weak_ptr<DockPanel> weakPanel = bar.panel;
        Bar* raw = &bar;
        panel.slide(layout, placementSlideDuration, [weak, weakPanel, raw](bool) {
            auto* self = weak.get();
            auto p = weakPanel.lock();
            // The weak handles cover the controller and the panel; `raw` is a plain pointer and
            // may be used only after the check below.
            if (!self || !p) return;
            // The bar is alive exactly while the controller still lists it.
            if (!self->bars_.contains(raw)) return;
            raw->animating = std::max(raw->animating - 1, 0);
            if (raw->animating == 0) self->state(*raw).lastApplied = p->frame();
            self->visibility_->requestPointerEvaluation();
        });
        return;
    }
    panel.cancelSlide();
    // Known before the panel reports the move, so the report is taken for ours.
    state(bar).lastApplied = layout.panelFrame;
    panel.setFrame(layout.panelFrame);
    panel.setContentOffset(layout.contentOffset);
    if (panel.hasShadow()) panel.setHasShadow(false);
    // Read back from the panel, so that `lastApplied` holds the frame it really took, should that
    // differ from the one asked for.
    state(bar).lastApplied = panel.frame();
}

void BarPlacement::apply(const SnapPosition& p, Bar& bar) {
    FrameState& st = state(bar);
    // A new position overrides a drag in progress: the pending settle is dropped, or it would
    // later save the place the person dragged to over this one.
    st.settleWork.cancel();
    st.movedByPerson = false;
    bar.position = p;
    DockPanel& panel = *bar.panel;
    panel.closePreview();
    panel.closeList();
    if (panel.isRecentPanelOpen()) {
        panel.hideRecentPanel();
        if (panel.onPreviewStateChanged) panel.onPreviewStateChanged();
    }
    // With the screen gone only `bar.position` changes; the next place() uses it.
    if (auto s = screen(panel.displayID())) place(bar, *s, true);
}

bool BarPlacement::dockRectWanted() const {
    if (!dockLocator_ || looks_.isStopped() || !services_.gate().isNormal()) return false;
    // Looks for an actual bar, because BarSet::empty() is false for a display that is listed
    // without one.
    bool any = false;
    bars_.forEach([&](uint32_t, const Bar&) { any = true; });
    return any;
}

void BarPlacement::dockPlacementChanged(const std::optional<DockPlacement>& placement) {
    if (placement == dockPlacement_) return;
    // Kept even while stopped, so frames worked out later take the current Dock into account.
    dockPlacement_ = placement;
    if (looks_.isStopped()) return;
    for (auto& [id, bar] : bars_.all()) {
        const auto s = screen(id);
        // A bar the person is moving keeps to the pointer; it settles beside the new Dock later.
        if (s && !isMovedByPerson(*bar)) place(*bar, *s, bar->panel->isVisible());
    }
}

void BarPlacement::makeDockLocator() {
    const auto weak = life_.weak();
    auto& desktop = *services_.desktop;
    // A plain pointer the locator keeps in its callback, so the desktop must outlive the locator.
    Platform::Desktop* d = &desktop;
    dockLocator_ = DockRectMonitor::live(
        *services_.loop, desktop.workspace(), desktop.accessibility(), desktop.screens(),
        [d] { return d->foreignDefaults("com.apple.dock"); },
        [weak]() -> Point {
            auto* self = weak.get();
            return self && self->services_.pointer ? self->services_.pointer->location() : Point{};
        },
        [weak] {
            auto* self = weak.get();
            return self && self->dockRectWanted();
        },
        OperatingModePolicy::normalCheck(services_.mode));
    dockLocator_->onChange = [weak](const std::optional<DockPlacement>& placement) {
        if (auto* self = weak.get()) self->dockPlacementChanged(placement);
    };
}

// Does nothing until makeDockLocator() has run. The wanted state depends on the bars, the gate and
// the stopped flag, so call this after any of them changes.
void BarPlacement::syncDockLocator() {
    if (!dockLocator_) return;
    if (dockRectWanted())
        dockLocator_->start();
    else
        dockLocator_->stop();
}

void BarPlacement::stopDockLocator() {
    if (dockLocator_) dockLocator_->stop();
}

bool BarPlacement::isDockLocatorRunning() const {
    return dockLocator_ && dockLocator_->isRunning();
}
