/*
 * Carries a running app's icon from press to release. beginOpenDrag records the press,
 * openDragMoved starts the drag and previews the order by rewriting the model's lists, and
 * openDragReleased turns the result into a click, a pin, a reorder or a return home. openBefore
 * holds the lists as they were when the drag started; previews are computed from it, and a refused
 * or cancelled drag puts it back. Hooks can end the panel, so a weak token is tested after them
 * before any member is used.
 */
#include <cmath>

#include "Engine/Rules/OpenAppDrag.h"
#include "Engine/Rules/OpenAppDropPlanner.h"
#include "Engine/Rules/PinnedReorder.h"
#include "UI/Bar/Panel/DockBarView.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Panel/DockPanelState.h"
#include "UI/Bar/Panel/DragGhostWindow.h"

namespace {
double openDragDistance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

void DockPanel::State::beginOpenDrag(int slotIndex, int openIndex, Point screen) {
    cancelAllDrags();
    self.closePreview();
    BarModel& m = model();
    // The list may be shorter than the caller believed; then the press is dropped and no session
    // starts.
    if (openIndex < 0 || openIndex >= int(m.apps().size())) {
        pressedIndex.reset();
        return;
    }
    m.pressedSlot.setIfChanged(slotIndex);
    // The app is kept by value because its index may be stale by the time the drag starts or the
    // button is released.
    openApp = m.apps()[size_t(openIndex)];
    openBefore = {m.apps(), m.pinned()};
    OpenAppDragSession session;
    session.from = openIndex;
    session.startPoint = screen;
    session.started = false;
    session.target = OpenAppDrag::Target::open(openIndex);
    openDrag = session;
    pressedIndex = slotIndex;
    ghostHome = self.slotCenterOnScreen(slotIndex);
}

void DockPanel::State::openDragMoved(Point p) {
    if (!openDrag) return;
    BarModel& m = model();
    bool forceChanged = false;
    if (!openDrag->started) {
        // Up to a distance of 4 the press still counts as a click.
        if (openDragDistance(openDrag->startPoint, p) <= 4) return;
        std::optional<int> idx;
        // The list may have changed since the press, so the app is looked up again by pid and
        // bundle ID. If it has gone, there is nothing to drag and the press is dropped.
        if (openApp) {
            const auto& apps = m.apps();
            for (size_t i = 0; i < apps.size(); ++i)
                if (apps[i].pid == openApp->pid && apps[i].bundleID == openApp->bundleID) {
                    idx = int(i);
                    break;
                }
        }
        if (!idx) {
            abandonOpenPress();
            return;
        }
        openDrag->from = *idx;
        openDrag->target = OpenAppDrag::Target::open(*idx);
        // Taken again at the start, so that a later restore does not undo updates that came in
        // between press and drag.
        openBefore = {m.apps(), m.pinned()};
        // Started before the visuals: the layout hook they call must already see a started drag.
        openDrag->started = true;
        auto w = alive.weak();
        startOpenDragVisuals(*idx, p);
        // Closing pop-ups and the layout hook can end the panel or cancel this drag, so both are
        // tested.
        if (w.expired() || !openDrag) return;
        // The target still equals the starting slot here, so without this flag the first move
        // might not lay out the drag.
        forceChanged = true;
    }
    const Point local = contentPoint(p);
    const double d = openDragDistance(openDrag->startPoint, p);
    const int from = openDrag->from;
    // Counts frozen at the start are used because the previews add and remove entries in the
    // model; live counts would shift the slots under a resting pointer.
    const int P0 = openFrozen.pinned, O = openFrozen.open, T = openFrozen.tail;
    const double s = m.iconSize();
    const bool vertical = isVertical(edge);
    std::optional<OpenAppDrag::Target> target;
    const Rect grown(-12, -12, fullSize.width + 24, fullSize.height + 24);
    // Close to the press point the target is the app's own place, so a small or returning movement
    // changes nothing.
    if (d <= 12) {
        target = OpenAppDrag::Target::open(from);
    } else if (O <= 0 || from >= O || !grown.contains(local)) {
        target.reset();
    } else {
        // A vertical bar counts its slots from the end where y is largest, so y is turned round.
        const double pos = vertical ? fullSize.height - local.y : local.x;
        const double b = OpenAppDrag::boundary(s, P0, T, O);
        if (pos < b) {
            // The insert position is the number of pinned centres passed. At icon size 48 the
            // centres lie at 32, 88 and 144, so a pointer at 100 gives 2.
            int n = 0;
            for (int i = 0; i < P0; ++i)
                if (8 + i * (s + 8) + s / 2 < pos) ++n;
            target = OpenAppDrag::Target::pinned(n);
        } else {
            // An empty pinned section still counts as one slot wide. At icon size 48 with two
            // pinned items, the open centres lie at 149, 205 and 261; dragging app 0 to 210 passes
            // only 205, so the target is 1. The dragged app is left out because the target is its
            // index after removal from the list.
            const int Pm = std::max(P0, 1);
            int n = 0;
            for (int j = 0; j < O; ++j)
                if (j != from && 8 + (Pm + j) * (s + 8) + 5 + s / 2 < pos) ++n;
            target = OpenAppDrag::Target::open(n);
        }
    }
    const bool changed = forceChanged || target != openDrag->target;
    openDrag->started = true;
    openDrag->target = target;
    moveGhost(p);
    // The ghost follows each move, but the lists are laid out again only when the target changes.
    if (changed) {
        self.closePreview();
        showOpenDrag(target, from);
    }
}

void DockPanel::State::startOpenDragVisuals(int dragged, Point p) {
    BarModel& m = model();
    openFrozen = {int(m.pinned().size()), int(m.apps().size()), int(m.tailItems().size())};
    // Copied, not referenced: closing the pop-ups below may lead to the list being replaced.
    const BarApp app = m.apps()[size_t(dragged)];
    m.pressedSlot.setIfChanged(std::nullopt);
    auto w = alive.weak();
    self.closePreview();
    self.closeList();
    self.hideRecentPanel();
    if (w.expired()) return;
    // A new number makes a ghost still landing from an earlier drag leave this drag's
    // draggingBundleID alone.
    ++dragEpoch;
    m.draggingBundleID = app.bundleID;
    ghost().show(app.icon, m.iconSize(), p);
    m.anchorsToStart = true;
    // These two flags switch the bar to its drag layout; endOpenDragVisuals takes both back.
    m.showsPinnedDropSpot = m.pinned().empty();
    if (self.onDragLayoutChanged) self.onDragLayoutChanged();
}

void DockPanel::State::endOpenDragVisuals() {
    BarModel& m = model();
    if (m.showsPinnedDropSpot()) m.showsPinnedDropSpot = false;
    if (m.anchorsToStart()) m.anchorsToStart = false;
}

// Builds the lists from openBefore rather than from what is on show, so successive previews do not
// pile up. Over the pinned section the app appears there as a placeholder with its own icon and
// pid.
void DockPanel::State::showOpenDrag(const std::optional<OpenAppDrag::Target>& target, int dragged) {
    if (dragged < 0 || dragged >= int(openBefore.apps.size())) return;
    const auto shown =
        OpenAppDrag::shown(int(openBefore.apps.size()), int(openBefore.pinned.size()), dragged, target);
    std::vector<BarApp> apps;
    for (int i : shown.openOrder)
        if (i >= 0 && i < int(openBefore.apps.size())) apps.push_back(openBefore.apps[size_t(i)]);
    std::vector<PinnedBarApp> pinned = openBefore.pinned;
    if (shown.pinnedInsert) {
        const BarApp& app = openBefore.apps[size_t(dragged)];
        PinnedBarApp placeholder;
        placeholder.bundleID = app.bundleID.value_or("");
        placeholder.url = app.bundleURL.value_or("file:///");
        placeholder.name = app.name;
        placeholder.icon = app.icon;
        placeholder.pid = app.pid;
        placeholder.showsDot = true;
        // The insert position is clamped to the list's end, so it cannot run past it.
        const size_t at = std::min(size_t(*shown.pinnedInsert), pinned.size());
        pinned.insert(pinned.begin() + long(at), placeholder);
    }
    BarModel& m = model();
    // Both lists change in one slide of 0.15 s, ease-out.
    if (apps != m.apps()) {
        barView->animateNextChange(*services.animator, 0.15);
        m.apps = std::move(apps);
    }
    if (pinned != m.pinned()) {
        barView->animateNextChange(*services.animator, 0.15);
        m.pinned = std::move(pinned);
    }
    m.showsPinnedDropSpot.setIfChanged(shown.showsPinnedDropSpot);
}

void DockPanel::State::openDragReleased() {
    if (!openDrag) return;
    const OpenAppDragSession session = *openDrag;
    // The session and its snapshots move into locals and the members are cleared before any hook
    // runs, so a hook that cancels drags finds none to cancel.
    openDrag.reset();
    model().pressedSlot.setIfChanged(std::nullopt);
    const Lists before = std::move(openBefore);
    openBefore = {};
    const std::optional<BarApp> pressedApp = openApp;
    openApp.reset();
    const std::optional<Point> home = ghostHome;
    ghostHome.reset();

    if (!session.started) {
        clickPressedApp(pressedApp);
        return;
    }
    auto w = alive.weak();
    // A start index outside the snapshot leaves no app to drop, so the lists and the ghost simply
    // go back.
    if (session.from < 0 || session.from >= int(before.apps.size())) {
        endOpenDragVisuals();
        restore(before);
        endGhost(home);
    } else if (!dropOpenApp(session, before, home)) {
        return; // a hook ended the panel
    }
    if (w.expired()) return;
    pressedIndex.reset();
    if (self.onDragLayoutChanged) self.onDragLayoutChanged();
    if (!w.expired() && self.onDragFinished) self.onDragFinished();
}

void DockPanel::State::clickPressedApp(const std::optional<BarApp>& pressedApp) {
    if (ghostStorage) ghostStorage->hide();
    pressedIndex.reset();
    if (!pressedApp) return;
    // The pressed app's slot now; an update between press and release may have moved it.
    BarModel& m = model();
    const auto& apps = m.apps();
    for (size_t i = 0; i < apps.size(); ++i)
        if (apps[i].pid == pressedApp->pid) {
            // Open apps follow the pinned slots: with 3 pinned slots, open app 1 is slot 4. If the
            // app has quit, no click is delivered.
            deliverClick(m.pinnedSlotCount() + int(i));
            return;
        }
}

// Returns false only when a hook ended the panel, in which case the caller must touch nothing
// more.
bool DockPanel::State::dropOpenApp(const OpenAppDragSession& session, const Lists& before,
                                   const std::optional<Point>& home) {
    BarModel& m = model();
    auto w = alive.weak();
    const BarApp dragged = before.apps[size_t(session.from)];
    std::vector<std::optional<std::string>> ids;
    for (const auto& a : before.apps)
        ids.push_back(a.bundleID);
    const bool canPin = self.canPinApp ? self.canPinApp(dragged) : false;
    if (w.expired()) return false;
    const OpenAppDropAction plan =
        OpenAppDropPlanner::plan(session.outcome(), ids, session.from, true, canPin);
    // Found while the model still shows the previewed order, because restoring the lists would
    // lose the new place. An app without a bundle ID has no landing, and its ghost just hides.
    const std::optional<Point> landing =
        dragged.bundleID ? slotCenterOfDragged(*dragged.bundleID) : std::optional<Point>{};
    endOpenDragVisuals();
    auto goHome = [&] {
        restore(before);
        endGhost(home);
    };
    switch (plan.kind) {
    case OpenAppDropAction::Kind::pin: {
        std::vector<std::string> pinnedIDs;
        for (const auto& p : before.pinned)
            pinnedIDs.push_back(p.bundleID);
        // The hook decides: on success the previewed lists stay in the model, on refusal both
        // lists go back and the ghost flies home.
        const bool pinned = self.onOpenAppPinned && self.onOpenAppPinned(dragged, plan.at, pinnedIDs);
        if (w.expired()) return false;
        if (pinned)
            endGhost(landing);
        else
            goHome();
        break;
    }
    case OpenAppDropAction::Kind::reorder: {
        const bool reordered = self.onOpenAppsReordered && self.onOpenAppsReordered(plan.ids);
        if (w.expired()) return false;
        if (reordered) {
            const int to = session.target ? session.target->index : session.from;
            // Computed from the snapshot, not the previewed list, which already has the app moved.
            m.apps.setIfChanged(PinnedReorder::moving(before.apps, session.from, to));
            m.pinned.setIfChanged(before.pinned);
            endGhost(landing);
        } else {
            goHome();
        }
        break;
    }
    case OpenAppDropAction::Kind::none:
        goHome();
        break;
    }
    return true;
}

void DockPanel::State::restore(const Lists& lists) {
    model().apps.setIfChanged(lists.apps);
    model().pinned.setIfChanged(lists.pinned);
}

// Clears the press and the drag without running hooks. The lists and the drag layout flags stay as
// they are; cancelOpenDrag puts those back for a started drag.
void DockPanel::State::abandonOpenPress() {
    BarModel& m = model();
    m.pressedSlot.setIfChanged(std::nullopt);
    if (ghostStorage) ghostStorage->hide();
    ghostHome.reset();
    m.draggingBundleID.setIfChanged(std::nullopt);
    openDrag.reset();
    openApp.reset();
    openBefore = {};
    pressedIndex.reset();
}

void DockPanel::State::cancelOpenDrag(bool notify) {
    if (!openDrag) return;
    // Copied first, because abandonOpenPress empties openBefore.
    const Lists kept = openBefore;
    const bool started = openDrag->started;
    abandonOpenPress();
    // A press that did not become a drag left the lists alone, so restoring them would undo newer
    // updates.
    if (!started) return;
    restore(kept);
    endOpenDragVisuals();
    if (notify) {
        auto w = alive.weak();
        if (self.onDragLayoutChanged) self.onDragLayoutChanged();
        if (!w.expired() && self.onDragFinished) self.onDragFinished();
    }
}
