#include <cmath>
#include <limits>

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
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/BarCycle.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"

namespace {
constexpr double placementSlideDuration = 0.2;
} // namespace

BarPlacement::BarPlacement(BarController& c, BarPositionStore& store) : c_(c), store_(store) {}

BarPlacement::~BarPlacement() {
    life_.end();
    stopDockLocator();
}

std::optional<Platform::ScreenInfo> BarPlacement::screen(uint32_t displayID) const {
    for (const auto& s : c_.services().desktop->screens().screens())
        if (s.displayID && *s.displayID == displayID) return s;
    return std::nullopt;
}

std::string BarPlacement::displayUUID(uint32_t displayID) const {
    return DisplayUUIDText::of(displayID, c_.services().desktop->windowServer());
}

SnapPosition BarPlacement::defaultPosition(uint32_t displayID) const {
    if (fallback_) return *fallback_;
    const auto [dockDisplay, orientation] = dockInfo_();
    if (dockDisplay && *dockDisplay == displayID && orientation != "left" && orientation != "right")
        return {BarEdge::bottom, BarSpot::start};
    return {BarEdge::bottom, BarSpot::middle};
}

SnapPosition BarPlacement::resolvedPosition(const std::string& uuid, const Platform::ScreenInfo& screenInfo,
                                            int iconCount, int pinnedCount, int tail) {
    const uint32_t displayID = screenInfo.displayID.value_or(0);
    if (auto snap = store_.snap(uuid)) return *snap;
    if (!store_.hasMigratedLegacy(uuid)) {
        if (auto origin = store_.legacyPosition(uuid)) {
            const double s = c_.preferences().iconSize();
            const Size old = BarSnapMath::barSize(BarEdge::bottom, s, iconCount, pinnedCount, tail,
                                                  c_.services().measuredEmptyTextWidth());
            const Point centre{screenInfo.frame.minX() + origin->x + old.width / 2,
                               screenInfo.frame.minY() + origin->y + old.height / 2};
            std::optional<SnapPosition> best;
            double bestDistance = std::numeric_limits<double>::infinity();
            for (const auto& p : SnapPosition::all()) {
                const Size size = BarSnapMath::barSize(p.edge, s, iconCount, pinnedCount, tail,
                                                       c_.services().measuredEmptyTextWidth());
                const Rect f = BarSnapMath::frame(p, size, screenInfo.visibleFrame);
                const double d = std::hypot(f.midX() - centre.x, f.midY() - centre.y);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = p;
                }
            }
            if (best) {
                store_.setSnap(*best, uuid);
                store_.markLegacyMigrated(uuid);
                return *best;
            }
        }
    }
    return defaultPosition(displayID);
}

SnapPosition BarPlacement::position(uint32_t displayID) const {
    const std::string uuid = displayUUID(displayID);
    const auto screenInfo = screen(displayID);
    if (!screenInfo) {
        if (auto snap = store_.snap(uuid)) return *snap;
        return defaultPosition(displayID);
    }
    int open = 0, pinned = 0, tail = 0;
    if (const auto& bars = c_.bars().on(displayID); !bars.empty()) {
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
    for (const auto& bar : BarSet::List(c_.bars().on(displayID)))
        if (bar->panel->displayUUID() == uuid) apply(p, *bar);
}

bool BarPlacement::hasSavedPosition(uint32_t displayID) const {
    return store_.savedUUIDs().contains(displayUUID(displayID));
}

void BarPlacement::resetPosition(uint32_t displayID) {
    const std::string uuid = displayUUID(displayID);
    store_.removePosition(uuid);
    for (const auto& bar : BarSet::List(c_.bars().on(displayID)))
        if (bar->panel->displayUUID() == uuid) apply(defaultPosition(displayID), *bar);
}

void BarPlacement::resetAllPositions() {
    store_.removeAllPositions();
    for (auto& [id, bar] : c_.bars().all())
        apply(defaultPosition(id), *bar);
}

std::set<std::string> BarPlacement::savedPositionUUIDs() const {
    return store_.savedUUIDs();
}

Platform::ObserverToken BarPlacement::observePositions(std::function<void()> changed) {
    auto* center = c_.services().notifications;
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
    panel.setEdge(bar.position.edge);
    const Rect shown = shownFrame(bar, screenInfo);
    panel.settledFrame = shown;
    if (panel.fullSize() != shown.size()) panel.setFullSize(shown.size());
    panel.setHiddenState(c_.hiding().isHidden(bar));
    move(bar, c_.hiding().desiredLayout(bar, screenInfo), animated);
    c_.cycle().barChanged(bar);
}

void BarPlacement::move(Bar& bar, const BarPanelLayout& layout, bool animated) {
    DockPanel& panel = *bar.panel;
    if (panel.frame() == layout.panelFrame && panel.contentOffset() == layout.contentOffset) {
        panel.cancelSlide();
        panel.setFrame(layout.panelFrame);
        panel.setContentOffset(layout.contentOffset);
        if (panel.hasShadow()) panel.setHasShadow(false);
        return;
    }
    if (animated && panel.isVisible()) {
        panel.cancelSlide();
        bar.animating += 1;
        const auto weak = life_.weak();
        std::weak_ptr<DockPanel> weakPanel = bar.panel;
        Bar* raw = &bar;
        panel.slide(layout, placementSlideDuration, [weak, weakPanel, raw](bool) {
            auto* self = weak.get();
            auto p = weakPanel.lock();
            if (!self || !p) return;
            // The bar is alive exactly while the controller still lists it.
            if (!self->c_.bars().contains(raw)) return;
            raw->animating = std::max(raw->animating - 1, 0);
            if (raw->animating == 0) raw->lastApplied = p->frame();
            self->c_.hiding().requestPointerEvaluation();
        });
        return;
    }
    panel.cancelSlide();
    // Known before the panel reports the move, so the report is taken for ours.
    bar.lastApplied = layout.panelFrame;
    panel.setFrame(layout.panelFrame);
    panel.setContentOffset(layout.contentOffset);
    if (panel.hasShadow()) panel.setHasShadow(false);
    bar.lastApplied = panel.frame();
}

void BarPlacement::apply(const SnapPosition& p, Bar& bar) {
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

bool BarPlacement::dockRectWanted() const {
    if (!dockLocator_ || c_.isStopped() || !c_.services().gate().isNormal()) return false;
    bool any = false;
    c_.bars().forEach([&](uint32_t, const Bar&) { any = true; });
    return any;
}

void BarPlacement::dockPlacementChanged(const std::optional<DockPlacement>& placement) {
    if (placement == dockPlacement_) return;
    dockPlacement_ = placement;
    if (c_.isStopped()) return;
    for (auto& [id, bar] : c_.bars().all()) {
        const auto s = screen(id);
        if (s && !bar->userMoved) place(*bar, *s, bar->panel->isVisible());
    }
}

void BarPlacement::makeDockLocator() {
    const auto weak = life_.weak();
    const auto controller = c_.life().weak();
    auto& desktop = *c_.services().desktop;
    Platform::Desktop* d = &desktop;
    dockLocator_ = DockRectMonitor::live(
        *c_.services().loop, desktop.workspace(), desktop.accessibility(), desktop.screens(),
        [d] { return d->foreignDefaults("com.apple.dock"); },
        [controller]() -> Point {
            auto* c = controller.get();
            return c && c->services().pointer ? c->services().pointer->location() : Point{};
        },
        [weak] {
            auto* self = weak.get();
            return self && self->dockRectWanted();
        },
        OperatingModePolicy::normalCheck(c_.services().mode));
    dockLocator_->onChange = [weak](const std::optional<DockPlacement>& placement) {
        if (auto* self = weak.get()) self->dockPlacementChanged(placement);
    };
}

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
