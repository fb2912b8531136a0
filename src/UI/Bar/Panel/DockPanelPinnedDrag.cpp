/*
 * Carries a pinned icon from press to release and lets one gesture mean reorder, group or remove.
 * pinnedDragMoved works out a target position, then updateGroupIntent and updateRemoveState judge
 * the other two wishes from the same pointer position. pinnedReleased reads the outcome in a fixed
 * order: removal, grouping, then reorder. New orders are computed from pinnedBeforeDrag, the list
 * as it was when the drag started, and cancelling puts it back. The ghost, drop slot and landing
 * helpers here also serve the other drags of this panel.
 */
#include <cmath>

#include "Engine/Bar/DragRemoveRule.h"
#include "Engine/Rules/PinnedReorder.h"
#include "UI/Bar/Panel/DockBarView.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Panel/DockPanelState.h"
#include "UI/Bar/Panel/DragGhostWindow.h"
#include "UI/Bar/PopUps/GlassBackgroundView.h"

namespace {
double pinnedDragDistance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

std::vector<std::string> pinnedDragIDs(const std::vector<PinnedBarApp>& list) {
    std::vector<std::string> ids;
    for (const auto& p : list)
        ids.push_back(p.bundleID);
    return ids;
}
} // namespace

void DockPanel::State::beginPinnedDrag(int slotIndex, int pinnedIndex, Point screen) {
    self.closePreview();
    model().pressedSlot.setIfChanged(slotIndex);
    pinnedBeforeDrag = model().pinned();
    // The ID, not the index, identifies the item later, since the list may change before the drag
    // starts or the button is released.
    pinnedPressedID =
        pinnedIndex < int(pinnedBeforeDrag.size()) ? pinnedBeforeDrag[size_t(pinnedIndex)].bundleID : "";
    pinnedDrag = PinnedDragSession::begin(pinnedIndex, screen);
    pressedIndex = slotIndex;
    ghostHome = self.slotCenterOnScreen(slotIndex);
}

void DockPanel::State::pinnedDragMoved(Point p) {
    if (!pinnedDrag) return;
    BarModel& m = model();
    if (!pinnedDrag->started) {
        if (pinnedDragDistance(pinnedDrag->startPoint, p) <= 4) return;
        // The list may have changed since the press: start from what the bar shows now, and from
        // where the pressed item stands in it.
        pinnedBeforeDrag = m.pinned();
        int from = -1;
        for (size_t i = 0; i < pinnedBeforeDrag.size(); ++i)
            if (pinnedBeforeDrag[i].bundleID == pinnedPressedID) from = int(i);
        // The pressed item has left the list. The drag has not started yet, so this cancel runs no
        // layout or finish hook despite the true argument.
        if (from < 0) {
            cancelPinnedDrag(true);
            return;
        }
        pinnedDrag->from = from;
        pinnedDrag->target = from;
    }
    const int from = pinnedDrag->from;
    if (from < 0 || from >= int(pinnedBeforeDrag.size())) {
        cancelPinnedDrag(true);
        return;
    }
    const Point local = contentPoint(p);
    const int P = int(m.pinned().size());
    const double s = m.iconSize();
    const bool vertical = isVertical(edge);
    auto along = [&](Point q) { return vertical ? fullSize.height - q.y : q.x; };
    auto centre = [&](int i) { return 8 + i * (s + 8) + s / 2; };

    std::optional<int> candidate;
    const Rect grown(-12, -12, fullSize.width + 24, fullSize.height + 24);
    // The target is the number of other items whose centre the pointer has passed. At icon size 48
    // the centres lie at 32, 88 and 144; dragging item 0 to 100 passes only 88, so the target is
    // 1. More than 12 outside the bar there is no target and the original order is shown.
    if (P > 0 && from < P && grown.contains(local)) {
        int n = 0;
        for (int i = 0; i < P; ++i)
            if (i != from && centre(i) < along(local)) ++n;
        candidate = n;
    }
    bool startedNow = false;
    if (pinnedDrag->started) {
        pinnedDrag->target = candidate;
    } else {
        // Set before the pop-ups are closed below, so that code they reach already sees a started
        // drag.
        pinnedDrag->started = true;
        pinnedDrag->target = candidate;
        startedNow = true;
    }
    const PinnedBarApp dragged = pinnedBeforeDrag[size_t(from)];
    if (startedNow) {
        m.pressedSlot.setIfChanged(std::nullopt);
        // Marks a new drag, so an earlier ghost that lands late does not clear the ID set below.
        ++dragEpoch;
        auto w = alive.weak();
        self.closePreview();
        self.closeList();
        self.hideRecentPanel();
        if (w.expired()) return;
        m.draggingBundleID = dragged.bundleID;
        ghost().show(dragged.icon, s, p);
    }
    moveGhost(p);
    // Stored for updateRemoveState, which also runs from a timer where no pointer position is
    // passed in.
    lastPinnedLocal = local;
    lastDragScreen = p;
    // An item with a group ID can be reordered but not removed or grouped by dragging.
    removeAllowed = !dragged.groupID.has_value();
    updateGroupIntent(local, dragged);
    updateRemoveState();
    // While the pointer rests on another icon's middle the order stays still; otherwise that icon
    // would slide away before the grouping could arm.
    if (groupCandidate) return;
    // Moved from the original list with its original index, so earlier previews do not add up.
    std::vector<PinnedBarApp> order = pinnedDrag->target
                                          ? PinnedReorder::moving(pinnedBeforeDrag, from, *pinnedDrag->target)
                                          : pinnedBeforeDrag;
    if (order != m.pinned()) writePinnedAnimated(std::move(order));
}

void DockPanel::State::moveGhost(Point p) {
    if (!ghostStorage || !ghostStorage->isShown()) return;
    ghostStorage->moveTo(p);
}

void DockPanel::State::writePinnedAnimated(std::vector<PinnedBarApp> pinned) {
    // The icons make room with a short ease-out slide rather than jumping.
    barView->animateNextChange(*services.animator, 0.15);
    model().pinned = std::move(pinned);
}

// Looks for another icon whose middle lies under the pointer. Such an icon becomes groupCandidate
// at once and groupArmed after half a second; a release groups only when armed. Leaving the middle
// or moving to another icon starts over.
void DockPanel::State::updateGroupIntent(Point local, const PinnedBarApp& dragged) {
    BarModel& m = model();
    std::optional<std::string> found;
    if (!dragged.groupID && Rect(Point{}, fullSize).contains(local)) {
        const double s = m.iconSize();
        const bool vertical = isVertical(edge);
        const double pos = vertical ? fullSize.height - local.y : local.x;
        const auto& pinned = m.pinned();
        std::optional<size_t> d;
        // The dragged item's own slot in the order on show is skipped, as it is often the one
        // under the pointer.
        for (size_t j = 0; j < pinned.size(); ++j)
            if (pinned[j].bundleID == dragged.bundleID) {
                d = j;
                break;
            }
        for (size_t j = 0; j < pinned.size(); ++j) {
            if (d && j == *d) continue;
            // The middle is 0.3 of the icon size to either side of the centre: at size 48 that is
            // 14.4, so the icon centred at 88 reacts from 73.6 to 102.4. The edges stay free for
            // reordering.
            if (std::abs(pos - (8 + double(j) * (s + 8) + s / 2)) <= 0.3 * s) {
                if (pinned[j].bundleID != dragged.bundleID) found = pinned[j].bundleID;
                break;
            }
        }
    }
    if (found) {
        // Still on the same icon: the timer must go on running, or small movements would keep
        // putting off the arming.
        if (found == groupCandidate) return;
        groupCandidate = found;
        groupArmed.reset();
        groupTimer.cancel();
        m.groupTargetID.setIfChanged(std::nullopt);
        auto w = alive.weak();
        const std::string id = *found;
        groupTimer = services.loop->timer(0.5, 0, false, [this, w, id] {
            // The candidate may have changed since the timer was set; then this icon must not be
            // armed.
            if (w.expired() || groupCandidate != id) return;
            groupArmed = id;
            model().groupTargetID = id;
        });
        return;
    }
    if (!groupCandidate) return;
    groupCandidate.reset();
    groupArmed.reset();
    groupTimer.cancel();
    m.groupTargetID.setIfChanged(std::nullopt);
}

// Works out whether a release would remove the item. Over the Trash slot it would; up to 12 from
// the bar it would not; between 12 and 40 it takes 0.6 s outside; beyond 40 it applies at once. So
// at distance 20 nothing shows after 0.3 s and "Remove" appears after 0.6 s, while distance 50
// shows it straight away.
void DockPanel::State::updateRemoveState() {
    DragRemoveState next = DragRemoveState::none;
    if (removeAllowed && lastPinnedLocal && lastDragScreen && !isOverAnotherBar(*lastDragScreen)) {
        const double d = DragRemoveRule::distance(*lastPinnedLocal, Rect(Point{}, fullSize));
        const auto trash = trashSlot();
        if (trash && self.iconIndex(*lastPinnedLocal) == trash) {
            outsideSince.reset();
            next = DragRemoveState::trash;
        } else if (d > 12) {
            const double t = now();
            if (!outsideSince) {
                outsideSince = t;
                removeTimer.cancel();
                auto w = alive.weak();
                // A pointer held still sends no moves, so the timer asks again once the 0.6 s are
                // over. It does so only while a pinned or list drag is still going on.
                removeTimer = services.loop->timer(0.6, 0, false, [this, w] {
                    if (w.expired()) return;
                    if ((pinnedDrag && pinnedDrag->started) || listDrag) updateRemoveState();
                });
            }
            next = (d > 40 || t - *outsideSince >= 0.6) ? DragRemoveState::remove : DragRemoveState::none;
        } else {
            outsideSince.reset();
        }
    }
    // Label and highlight change only with the state, not with each move.
    if (next == removeState) return;
    removeState = next;
    if (next == DragRemoveState::remove)
        ghost().setLabel("Remove");
    else if (next == DragRemoveState::trash)
        ghost().setLabel("Remove from Bar");
    else if (ghostStorage)
        ghostStorage->setLabel(std::nullopt);
    setDropSlot(next == DragRemoveState::trash ? trashSlot() : std::nullopt);
}

bool DockPanel::State::isOverAnotherBar(Point screen) const {
    for (Platform::PanelWindow* p : services.panels->visiblePanels()) {
        // The panel's own window does not count, nor do panels at other levels, such as pop-ups.
        if (p == window.get() || p->level() != PanelLevels::bar) continue;
        if (p->frame().contains(screen)) return true;
    }
    return false;
}

void DockPanel::State::setDropSlot(std::optional<int> slotIndex) {
    model().dropSlot.setIfChanged(slotIndex);
}

// Drops the group and remove wishes with their timers and highlights. pinnedReleased must copy
// removeState and groupArmed before calling it.
void DockPanel::State::resetDragWishes() {
    groupTimer.cancel();
    removeTimer.cancel();
    groupCandidate.reset();
    groupArmed.reset();
    outsideSince.reset();
    lastPinnedLocal.reset();
    lastDragScreen.reset();
    removeAllowed = false;
    removeState = DragRemoveState::none;
    model().groupTargetID.setIfChanged(std::nullopt);
    model().dropSlot.setIfChanged(std::nullopt);
}

std::optional<Point> DockPanel::State::slotCenterOfDragged(const std::string& bundleID) const {
    const BarModel& m = self.model();
    const auto& pinned = m.pinned();
    // Pinned items are searched first: an open app dragged over them stands there as a
    // placeholder, and that is where its ghost should land.
    for (size_t i = 0; i < pinned.size(); ++i)
        if (pinned[i].bundleID == bundleID) return self.slotCenterOnScreen(int(i));
    const auto& apps = m.apps();
    for (size_t j = 0; j < apps.size(); ++j)
        if (apps[j].bundleID == bundleID)
            return self.slotCenterOnScreen(std::max(m.pinnedSlotCount(), 0) + int(j));
    return std::nullopt;
}

// Ends the ghost by flying it to a place or, with none given, by hiding it at once.
// draggingBundleID stays set until the flight is over.
void DockPanel::State::endGhost(std::optional<Point> landing) {
    const int epoch = dragEpoch;
    auto w = alive.weak();
    auto land = [this, w, epoch] {
        // If another drag began during the flight, the ID now belongs to that drag and must stay.
        if (w.expired() || dragEpoch != epoch) return;
        model().draggingBundleID.setIfChanged(std::nullopt);
    };
    if (!landing) {
        if (ghostStorage) ghostStorage->hide();
        land();
        return;
    }
    ghost().fly(*landing, land);
}

void DockPanel::State::pinnedReleased() {
    if (!pinnedDrag) return;
    const PinnedDragSession session = *pinnedDrag;
    pinnedDrag.reset();
    BarModel& m = model();
    m.pressedSlot.setIfChanged(std::nullopt);
    const std::vector<PinnedBarApp> before = std::move(pinnedBeforeDrag);
    pinnedBeforeDrag.clear();
    // Both wishes are read before resetDragWishes wipes them.
    const DragRemoveState removal = removeState;
    const std::optional<std::string> armed = groupArmed;
    resetDragWishes();
    const std::optional<Point> home = ghostHome;
    ghostHome.reset();
    auto w = alive.weak();

    // A press that did not become a drag is a click.
    if (!session.started) {
        if (ghostStorage) ghostStorage->hide();
        m.draggingBundleID.setIfChanged(std::nullopt);
        const std::string pressedID = pinnedPressedID;
        pressedIndex.reset();
        // The pressed item's slot now; an update between press and release may have moved it.
        const auto& pinned = m.pinned();
        for (size_t i = 0; i < pinned.size(); ++i)
            if (pinned[i].bundleID == pressedID) {
                deliverClick(int(i));
                break;
            }
        return;
    }
    const bool valid = session.from >= 0 && session.from < int(before.size());
    const std::optional<PinnedBarApp> dragged =
        valid ? std::optional(before[size_t(session.from)]) : std::nullopt;
    auto finish = [&] {
        // A hook may have ended the panel before this runs, and the first hook below may end it
        // before the second.
        if (w.expired()) return;
        pressedIndex.reset();
        if (self.onDragLayoutChanged) self.onDragLayoutChanged();
        if (!w.expired() && self.onDragFinished) self.onDragFinished();
    };
    auto clearDragging = [&] {
        if (ghostStorage) ghostStorage->hide();
        m.draggingBundleID.setIfChanged(std::nullopt);
    };
    // Removal comes first. A hook that returns false declines, and the release goes on as a
    // grouping or a reorder.
    if (dragged && removal != DragRemoveState::none && !dragged->groupID && self.onPinnedRemoved) {
        if (self.onPinnedRemoved(dragged->bundleID)) {
            if (w.expired()) return;
            std::vector<PinnedBarApp> without;
            for (const auto& p : before)
                if (p.bundleID != dragged->bundleID) without.push_back(p);
            // Filtered from the list before the drag, so a previewed order does not stay behind.
            m.pinned.setIfChanged(std::move(without));
            clearDragging();
            finish();
            return;
        }
        if (w.expired()) return;
    }
    // Needs an armed target; a candidate passed over too briefly ends as a plain reorder.
    if (dragged && armed && !dragged->groupID && self.onPinnedGrouped) {
        if (self.onPinnedGrouped(dragged->bundleID, *armed)) {
            if (w.expired()) return;
            // The preview may have moved icons on the way to the target, so the order from before
            // the drag is put back.
            m.pinned.setIfChanged(before);
            clearDragging();
            finish();
            return;
        }
        if (w.expired()) return;
    }
    // Released away from the bar without a removal: the old order returns and the ghost flies
    // home.
    if (!session.target) {
        m.pinned.setIfChanged(before);
        endGhost(home);
    } else {
        const auto order = PinnedReorder::moving(before, session.from, *session.target);
        m.pinned.setIfChanged(order);
        // An item dropped back in its old place leaves the IDs in the same order, and the hook is
        // not called.
        if (pinnedDragIDs(order) != pinnedDragIDs(before) && self.onPinnedReordered) {
            self.onPinnedReordered(pinnedDragIDs(order));
            if (w.expired()) return;
        }
        // Looked up after the new order is written, so the ghost flies to the item's final slot.
        endGhost(dragged ? slotCenterOfDragged(dragged->bundleID) : std::nullopt);
    }
    finish();
}

void DockPanel::State::cancelPinnedDrag(bool notify) {
    if (!pinnedDrag) return;
    const bool started = pinnedDrag->started;
    // Cleared before the hooks below, so that a nested cancel returns at the first line.
    pinnedDrag.reset();
    BarModel& m = model();
    m.pressedSlot.setIfChanged(std::nullopt);
    resetDragWishes();
    // An armed press never changed the list; putting back the copy from the press would undo an
    // update that came in since.
    if (started) m.pinned.setIfChanged(pinnedBeforeDrag);
    pinnedBeforeDrag.clear();
    if (ghostStorage) ghostStorage->hide();
    ghostHome.reset();
    m.draggingBundleID.setIfChanged(std::nullopt);
    pressedIndex.reset();
    // Hooks run only for a drag that had started and when the caller asks for them; a cancelled
    // press ends silently.
    if (started && notify) {
        auto w = alive.weak();
        if (self.onDragLayoutChanged) self.onDragLayoutChanged();
        if (!w.expired() && self.onDragFinished) self.onDragFinished();
    }
}
