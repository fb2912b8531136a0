/*
 * Follows a person's drag from the first move report to the saved position. barDidMove() sorts
 * each report into one of ours, a drag or a foreign move; a drag shows the snap overlay and
 * restarts a delay, and when that runs out with the left button up, settle() picks the nearest
 * snap position, saves it and places the bar. `movedByPerson` links the steps: it is set by the
 * first drag report and cleared when the bar settles or is given a position by apply().
 */
#include "Engine/Bar/BarPlacementRules.h"
#include "Engine/Bar/BarSnapMath.h"
#include "Platform/Pointer.h"
#include "Settings/BarPositionStore.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarServices.h"
#include "UI/Bar/Parts/BarSet.h"
#include "UI/Bar/Parts/BarVisibility.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/Placement/BarPlacementState.h"

namespace {
// In seconds, counted from the latest move: reports at 0, 0.1 and 0.2 lead to a single check at
// 0.45.
constexpr double moveSettleDelay = 0.25;

/// The bar's size laid along a bottom edge, from what it holds now.
Size horizontalSize(const BarModel& m) {
    return BarSnapMath::barSize(BarEdge::bottom, m.iconSize(), m.openCount(),
                                static_cast<int>(m.pinned().size()), m.tailCount(), m.emptyTextWidth());
}
} // namespace

// Measures with the horizontal size even when the bar now stands at a side edge, and leaves the
// Dock out of it. The overlay and settle() both use this index, so the bar lands on the place the
// overlay was last given for the same frame.
int BarPlacement::nearestSnapIndex(const Bar& bar, const Platform::ScreenInfo& s) {
    return static_cast<int>(BarPlacementRules::nearestSnapIndex(
        bar.panel->frame(), horizontalSize(bar.panel->model()), s.visibleFrame));
}

void BarPlacement::barDidMove(Bar& bar) {
    FrameState& st = state(bar);
    // The decision rests on `lastApplied`, so whoever sets a panel's frame must record it there
    // first, or the program's own move may be read as foreign.
    switch (BarPlacementRules::readMove(bar.panel->frame(), st.lastApplied, bar.panel->isMovedByPointer(),
                                        bar.animating, st.movedByPerson)) {
    case BarPlacementRules::MoveReport::ours:
    case BarPlacementRules::MoveReport::waits:
        return;
    case BarPlacementRules::MoveReport::byPerson:
        st.movedByPerson = true;
        updateSnapOverlay(bar);
        scheduleSettle(bar);
        return;
    case BarPlacementRules::MoveReport::putBack:
        putBack(bar);
        return;
    }
}

void BarPlacement::putBack(Bar& bar) {
    // The window manager placed it (when mapping it, keeping it clear of something, moving it between
    // desktops), or a late report of a move of ours arrived: either way it goes back, and nothing
    // is saved.
    FrameState& st = state(bar);
    // `putBacks` can refuse, in which case the panel stays where it was put.
    if (st.putBacks.shouldPutBack(bar.panel->frame(), st.lastApplied)) bar.panel->setFrame(st.lastApplied);
}

void BarPlacement::scheduleSettle(Bar& bar) {
    FrameState& st = state(bar);
    st.settleWork.cancel();
    const auto weak = life_.weak();
    std::weak_ptr<DockPanel> weakPanel = bar.panel;
    st.settleWork = services_.loop->postAfter(moveSettleDelay, [weak, weakPanel] {
        // Everything is looked up afresh, since during the delay the controller, the panel or the
        // bar may have gone, or apply() may have ended the drag.
        auto* self = weak.get();
        auto panel = weakPanel.lock();
        if (!self || !panel) return;
        Bar* b = self->bars_.find(*panel);
        if (!b || !self->isMovedByPerson(*b)) return;
        // Still dragging with the button held: keep the overlay and look again later.
        if (self->services_.pointer &&
            (self->services_.pointer->pressedButtons() & Platform::PointerButton::left) != 0) {
            self->scheduleSettle(*b);
            return;
        }
        self->settle(*b);
    });
}

void BarPlacement::settle(Bar& bar) {
    FrameState& st = state(bar);
    // settle() can also be called before the delay is over; the pending check is then no longer
    // needed. The overlay goes even if no drag is found below.
    st.settleWork.cancel();
    removeSnapOverlay(bar);
    if (!st.movedByPerson) return;
    DockPanel& panel = *bar.panel;
    const auto s = screen(panel.displayID());
    // Cleared before the screen check, so a drag on a vanished display ends without saving, and
    // before place(), so the bar counts as the program's again.
    st.movedByPerson = false;
    if (!s) return;
    // Read while the panel still stands where the person let go; place() below moves it away.
    bar.position = SnapPosition::all()[nearestSnapIndex(bar, *s)];
    // Comes before place(), which asks the same object for the hidden state and the layout.
    visibility_->barSettled(bar);
    store_.setSnap(bar.position, panel.displayUUID());
    // The position is the display's: its bars on the other desktops take it at once.
    for (const auto& other : BarSet::List(bars_.on(panel.displayID())))
        if (other.get() != &bar && other->panel->displayUUID() == panel.displayUUID())
            apply(bar.position, *other);
    panel.closePreview();
    panel.closeList();
    if (panel.isRecentPanelOpen()) {
        panel.hideRecentPanel();
        if (panel.onPreviewStateChanged) panel.onPreviewStateChanged();
    }
    place(bar, *s, true);
    visibility_->requestPointerEvaluation();
}

void BarPlacement::updateSnapOverlay(Bar& bar) {
    if (!services_.panels) return;
    const auto s = screen(bar.panel->displayID());
    if (!s) return;
    // An index into the same order as `places`, passed along so the overlay knows which one is
    // nearest.
    const int nearest = nearestSnapIndex(bar, *s);
    const std::vector<Rect> places = BarPlacementRules::snapFrames(horizontalSize(bar.panel->model()),
                                                                   s->frame, s->visibleFrame, dockPlacement_);
    FrameState& st = state(bar);
    // Made at the first report of a drag and reused for the following ones until
    // removeSnapOverlay() drops it.
    if (!st.snapOverlay) st.snapOverlay = std::make_unique<SnapOverlayPanel>(*services_.panels);
    st.snapOverlay->show(s->frame, places, nearest);
}

void BarPlacement::removeSnapOverlay(Bar& bar) {
    FrameState& st = state(bar);
    if (!st.snapOverlay) return;
    st.snapOverlay->close();
    st.snapOverlay.reset();
}
