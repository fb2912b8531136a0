#include <cmath>
#include <limits>

#include "Engine/Bar/BarSnapMath.h"
#include "Platform/Pointer.h"
#include "Settings/BarPositionStore.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/BarControllerParts.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/Placement/SnapOverlayPanel.h"

namespace {
constexpr double moveSettleDelay = 0.25;
/// How often in a row a bar is put back from one frame someone else gave it.
constexpr int maxPutBacks = 3;
} // namespace

int BarPlacement::nearestSnapIndex(const Bar& bar, const Platform::ScreenInfo& s) {
    const BarModel& m = bar.panel->model();
    const Rect now = bar.panel->frame();
    const auto& all = SnapPosition::all();
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Size size =
            BarSnapMath::barSize(all[i].edge, m.iconSize(), m.openCount(),
                                 static_cast<int>(m.pinned().size()), m.tailCount(), m.emptyTextWidth());
        const Rect f = BarSnapMath::frame(all[i], size, s.visibleFrame);
        const double d = std::hypot(f.midX() - now.midX(), f.midY() - now.midY());
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void BarPlacement::barDidMove(Bar& bar) {
    DockPanel& panel = *bar.panel;
    if (panel.frame() == bar.lastApplied) return;
    // Only the person's own gesture moves a bar for good, however soon it follows a move of ours.
    if (panel.isMovedByPointer()) {
        bar.userMoved = true;
        updateSnapOverlay(bar);
        scheduleSettle(bar);
        return;
    }
    // A slide of ours, or the bar the person let go of, waiting for its settle.
    if (bar.animating > 0 || bar.userMoved) return;
    putBack(bar);
}

void BarPlacement::putBack(Bar& bar) {
    // The window manager placed it (when mapping it, keeping it clear of something, moving it between
    // desktops), or a late report of a move of ours arrived: either way it goes back, and nothing
    // is saved.
    const Rect refused = bar.panel->frame();
    if (refused != bar.refusedFrame || bar.lastApplied != bar.putBackTarget) {
        bar.refusedFrame = refused;
        bar.putBackTarget = bar.lastApplied;
        bar.putBacks = 0;
    }
    if (bar.putBacks >= maxPutBacks) return;
    ++bar.putBacks;
    bar.panel->setFrame(bar.lastApplied);
}

void BarPlacement::scheduleSettle(Bar& bar) {
    bar.settleWork.cancel();
    const auto weak = life_.weak();
    std::weak_ptr<DockPanel> weakPanel = bar.panel;
    bar.settleWork = c_.services().loop->postAfter(moveSettleDelay, [weak, weakPanel] {
        auto* self = weak.get();
        auto panel = weakPanel.lock();
        if (!self || !panel) return;
        Bar* b = self->c_.bars().find(*panel);
        if (!b || !b->userMoved) return;
        // Still dragging with the button held: keep the overlay and look again later.
        if (self->c_.services().pointer &&
            (self->c_.services().pointer->pressedButtons() & Platform::PointerButton::left) != 0) {
            self->scheduleSettle(*b);
            return;
        }
        self->settle(*b);
    });
}

void BarPlacement::settle(Bar& bar) {
    bar.settleWork.cancel();
    removeSnapOverlay(bar);
    if (!bar.userMoved) return;
    DockPanel& panel = *bar.panel;
    const auto s = screen(panel.displayID());
    bar.userMoved = false;
    if (!s) return;
    bar.position = SnapPosition::all()[nearestSnapIndex(bar, *s)];
    c_.hiding().barSettled(bar);
    store_.setSnap(bar.position, panel.displayUUID());
    // The position is the display's: its bars on the other desktops take it at once.
    for (const auto& other : BarSet::List(c_.bars().on(panel.displayID())))
        if (other.get() != &bar && other->panel->displayUUID() == panel.displayUUID())
            apply(bar.position, *other);
    panel.closePreview();
    panel.closeList();
    if (panel.isRecentPanelOpen()) {
        panel.hideRecentPanel();
        if (panel.onPreviewStateChanged) panel.onPreviewStateChanged();
    }
    place(bar, *s, true);
    c_.hiding().requestPointerEvaluation();
}

void BarPlacement::updateSnapOverlay(Bar& bar) {
    if (!c_.services().panels) return;
    const auto s = screen(bar.panel->displayID());
    if (!s) return;
    const int nearest = nearestSnapIndex(bar, *s);
    const BarModel& m = bar.panel->model();
    std::vector<Rect> places;
    for (const auto& p : SnapPosition::all()) {
        const Size size =
            BarSnapMath::barSize(p.edge, m.iconSize(), m.openCount(), static_cast<int>(m.pinned().size()),
                                 m.tailCount(), m.emptyTextWidth());
        places.push_back(barFrame(p, size, *s));
    }
    if (!bar.snapOverlay) bar.snapOverlay = std::make_unique<SnapOverlayPanel>(*c_.services().panels);
    bar.snapOverlay->show(s->frame, places, nearest);
}

void BarPlacement::removeSnapOverlay(Bar& bar) {
    if (!bar.snapOverlay) return;
    bar.snapOverlay->close();
    bar.snapOverlay.reset();
}
