/*
 * Opens, fills and closes the bar's item list and its recent-apps grid, and places menus beside a
 * slot or a list row. Hovering a slot starts a short timer that leads to showList(); picks, drags
 * and the pointer's leaving come back through callbacks and end in closeList(). Opening either
 * pop-up closes the other, and both are built on first use and then kept. State holds the shown
 * list, the hover target, the timers and the running drag. Handlers supplied from outside may
 * destroy the panel, so the code tests a weak token after many such calls.
 */
#include <QWidget>
#include <algorithm>

#include "Engine/Bar/DragRemoveRule.h"
#include "Engine/Bar/RecentLayout.h"
#include "Engine/Rules/PinnedReorder.h"
#include "Platform/MenuPresenter.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Panel/DockPanelState.h"
#include "UI/Bar/Panel/DragGhostWindow.h"
#include "UI/Bar/PopUps/GlassBackgroundView.h"
#include "UI/Bar/PopUps/ItemListPanel.h"
#include "UI/Bar/PopUps/PopUpWindow.h"
#include "UI/Bar/PopUps/RecentAppsPanel.h"

// ---- Item list ----
ItemListPanel& DockPanel::listPanel() {
    State& st = *state_;
    // The callbacks below are wired once, on the first call; later calls return the same panel
    // with its content as last built.
    if (st.listStorage) return *st.listStorage;
    ItemListPanel& list =
        st.makeListPopUp(st.listStorage, st.popUpsSeen.list,
                         [this](std::optional<int> icon) { return listKind(icon).has_value(); });
    auto w = st.alive.weak();
    // A plain pointer that owns nothing: each callback must find the token alive before it touches
    // s.
    State* s = &st;
    list.onPick = [w, s](int row) {
        if (w.expired() || !s->shownList) return;
        // Cleared before the handler runs, so a request to keep the list counts only if it is made
        // during this pick.
        s->self.keepListOpen = false;
        // Copied, because the handler may close the list, which resets shownList.
        const BarListKind kind = *s->shownList;
        if (s->self.onListPicked) s->self.onListPicked(s->self, kind, row);
        // The handler may have run a menu or closed the bar.
        if (w.expired()) return;
        const bool keep = s->self.keepListOpen;
        // Kept for this pick only: from now on the pointer's leaving closes the list again.
        s->self.keepListOpen = false;
        if (!keep) s->self.closeList();
    };
    list.onOutsideClick = [w, s] {
        if (!w.expired()) s->self.closeList();
    };
    list.onPointerEntered = [w, s] {
        if (w.expired()) return;
        s->pointerInListPanel = true;
        s->listCloseTimer.cancel();
    };
    list.onPointerExited = [w, s] {
        if (w.expired()) return;
        s->pointerInListPanel = false;
        s->scheduleListClose();
    };
    list.onRowDrag = [w, s](int row, ListDragPhase phase, Point q) {
        if (!w.expired()) s->listRowDragged(row, phase, q);
    };
    return list;
}

// Builds an event filter that answers true for a left press in the bar's own window when the icon
// under it satisfies opensIt. Other events, and calls after the panel is gone, answer false.
std::function<bool(const Platform::PointerEvent&)>
DockPanel::State::pressOnIconThat(std::function<bool(std::optional<int> icon)> opensIt) {
    return [w = alive.weak(), this, opensIt = std::move(opensIt)](const Platform::PointerEvent& e) {
        if (w.expired() || e.type != Platform::PointerEventType::leftDown) return false;
        if (e.windowNumber != window->windowNumber()) return false;
        return opensIt(self.iconIndex(contentPoint(e.location)));
    };
}

// Also switches straight from one list to another: the same panel is refilled and moved without
// closing first. Nothing happens while the bar is hidden, a drag is running or input is off, nor
// when the kind has no slot or the provider has no content.
void DockPanel::showList(const BarListKind& kind) {
    State& st = *state_;
    if (st.isHiddenState || pinnedDragStarted() || openDragStarted() || st.listDrag || !takesInput ||
        !listProvider)
        return;
    const auto slotIndex = slot(kind);
    if (!slotIndex) return;
    auto w = st.alive.weak();
    const auto content = listProvider(*this, kind);
    // An empty answer leaves whatever is open now untouched, since nothing has been closed yet.
    if (w.expired() || !content) return;
    closePreview();
    hideRecentPanel();
    ItemListPanel& list = listPanel();
    const Size size = list.buildContent(content->title, content->items);
    st.placePopUp(list.window(), size, slotCenterOnScreen(*slotIndex));
    list.isOpen = true;
    list.installMonitors();
    // Set before the notification, so a handler that looks at the state already finds the new
    // list.
    st.shownList = kind;
    if (onPreviewStateChanged) onPreviewStateChanged();
}

void DockPanel::closeList() {
    State& st = *state_;
    // The timers and the drag are cleared before the early return below, because a list may be
    // waiting to open while none is shown.
    st.listOpenTimer.cancel();
    st.listCloseTimer.cancel();
    st.pointerInListPanel = false;
    st.cancelListDrag();
    // With nothing open there is no change to report, so repeated calls send no notification.
    if (!st.shownList && !(st.listStorage && st.listStorage->isOpen)) return;
    st.shownList.reset();
    if (st.listStorage) st.listStorage->hide();
    if (onPreviewStateChanged) onPreviewStateChanged();
}

void DockPanel::State::hoverListChanged(std::optional<BarListKind> kind) {
    if (kind == hoverList) return;
    hoverList = kind;
    listOpenTimer.cancel();
    if (!kind) {
        scheduleListClose();
        return;
    }
    listCloseTimer.cancel();
    // The hover target is already recorded here, but no list may open under a running drag.
    if ((pinnedDrag && pinnedDrag->started) || (openDrag && openDrag->started) || listDrag) return;
    if (shownList) {
        if (*shownList != *kind) self.showList(*kind);
        return;
    }
    if (previewIconIndex) {
        self.showList(*kind);
        return;
    }
    auto w = alive.weak();
    const BarListKind k = *kind;
    listOpenTimer = services.loop->timer(0.25, 0, false, [this, w, k] {
        if (w.expired()) return;
        listOpenTimer = {};
        // The target is compared again, so a timer that outlived its hover opens nothing.
        if (hoverList == k) self.showList(k);
    });
}

// Each call restarts the 0.35 delay. The conditions are read when the timer fires, so a pointer
// that has crossed from the slot into the list by then keeps it open.
void DockPanel::State::scheduleListClose() {
    listCloseTimer.cancel();
    if (!shownList || listDrag) return;
    auto w = alive.weak();
    listCloseTimer = services.loop->timer(0.35, 0, false, [this, w] {
        if (w.expired()) return;
        listCloseTimer = {};
        // A pick that keeps the list may still be running its menu, which took the pointer away
        // from the list; that pick decides when the list closes.
        if (!hoverList && !pointerInListPanel && !self.keepListOpen) self.closeList();
    });
}

void DockPanel::State::listRowDragged(int row, ListDragPhase phase, Point q) {
    switch (phase) {
    case ListDragPhase::began:
        return listDragBegan(row, q);
    case ListDragPhase::moved: {
        if (!listDrag) return;
        moveGhost(q);
        const Rect f = window->frame();
        // Screen to bar coordinates: with q.x 500, a frame at 300 and a content offset of 10, the
        // local x is 190.
        lastPinnedLocal = Point{q.x - f.x - contentOffset.x, q.y - f.y - contentOffset.y};
        lastDragScreen = q;
        updateRemoveState();
        return;
    }
    case ListDragPhase::ended:
        return listDragEnded(q);
    }
}

// Starts dragging a member out of a group; lists of other kinds ignore the drag. The shown list's
// text is matched against the pinned bundle IDs to find the group.
void DockPanel::State::listDragBegan(int row, Point q) {
    BarModel& m = model();
    if (!shownList || shownList->kind != BarListKind::Kind::group) return;
    const std::string unit = shownList->text;
    const auto& pinned = m.pinned();
    const auto it =
        std::find_if(pinned.begin(), pinned.end(), [&](const auto& p) { return p.bundleID == unit; });
    // The group is looked up in the current model, so a row that no longer has a member there
    // starts no drag.
    if (it == pinned.end() || row < 0 || row >= int(it->members.size())) return;
    const PinnedBarApp member = it->members[size_t(row)];
    // The drag is remembered by IDs, not by row, so it does not depend on positions staying the
    // same.
    listDrag = ListDrag{unit, member.bundleID};
    ++dragEpoch;
    m.draggingBundleID.setIfChanged(std::nullopt);
    removeAllowed = true;
    listCloseTimer.cancel();
    ghost().show(member.icon, m.iconSize(), q);
    // The panel's rows are a separate collection from the model's members, hence the second range
    // check before dimming the dragged row.
    if (listStorage && row < int(listStorage->rows().size())) listStorage->rows()[size_t(row)]->setAlpha(0.4);
}

// Tries the outcomes in order: removal, then a drop on the bar, then the ghost's return to its
// group. A handler that answers false passes the drag on to the next one.
void DockPanel::State::listDragEnded(Point q) {
    BarModel& m = model();
    if (!listDrag) return;
    const ListDrag drag = *listDrag;
    // Must be reset before finish() calls closeList(): cancelListDrag() would otherwise take the
    // drag for a cancelled one and post the finishing notifications a second time.
    listDrag.reset();
    // Read before resetDragWishes(), so the decision rests on the state at the moment of release.
    const DragRemoveState removal = removeState;
    resetDragWishes();
    auto w = alive.weak();
    auto finish = [&] {
        if (w.expired()) return;
        self.closeList();
        if (self.onDragLayoutChanged) self.onDragLayoutChanged();
        if (!w.expired() && self.onDragFinished) self.onDragFinished();
    };
    // Released over its own list: the user changed their mind, nothing is removed.
    const bool overOwnList =
        listStorage && listStorage->window().isVisible() && listStorage->window().frame().contains(q);
    if (removal != DragRemoveState::none && !overOwnList && self.onPinnedRemoved) {
        if (self.onPinnedRemoved(drag.memberID)) {
            if (w.expired()) return;
            if (ghostStorage) ghostStorage->hide();
            finish();
            return;
        }
        if (w.expired()) return;
    }
    const Rect f = window->frame();
    const Point l{q.x - f.x - contentOffset.x, q.y - f.y - contentOffset.y};
    // A distance of exactly 12 from the bar's content still counts as a drop on it, so a slightly
    // missed release is accepted.
    if (!isHiddenState && DragRemoveRule::distance(l, Rect(Point{}, fullSize)) <= 12) {
        const int at =
            PinnedReorder::dropInsertIndex(l, fullSize, m.vertical(), m.iconSize(), int(m.apps().size()),
                                           m.pinnedSlotCount(), int(m.tailItems().size()));
        // The current pinned order goes to the handler together with the insertion index.
        std::vector<std::string> ids;
        for (const auto& p : m.pinned())
            ids.push_back(p.bundleID);
        if (self.onGroupMemberTakenOut && self.onGroupMemberTakenOut(drag.memberID, at, ids)) {
            if (w.expired()) return;
            if (ghostStorage) ghostStorage->hide();
            finish();
            return;
        }
        if (w.expired()) return;
    }
    // Nobody took the member: the ghost flies back to the group's slot, or just disappears if the
    // group no longer has one.
    if (const auto groupSlot = self.slot(BarListKind::group(drag.unit)))
        ghost().fly(self.slotCenterOnScreen(*groupSlot));
    else if (ghostStorage)
        ghostStorage->hide();
    finish();
}

// Opens the menu at the row's top right corner, converted to screen coordinates. The result is
// empty when the list was never built, the row is out of range or there is no menu service.
std::optional<int> DockPanel::popUpMenuFromListRow(const Platform::MenuSpec& menu, int row) {
    State& st = *state_;
    if (!st.listStorage || row < 0 || row >= int(st.listStorage->rows().size()) || !st.services.menus)
        return std::nullopt;
    QWidget* rowView = st.listStorage->rows()[size_t(row)];
    const Point topRight =
        PopUpWindow::toScreen(st.listStorage->window(), rowView, QPointF(rowView->width(), 0));
    return st.services.menus->popUp(menu, topRight);
}

std::optional<int> DockPanel::popUp(const Platform::MenuSpec& menu, int slotIndex) {
    State& st = *state_;
    if (!st.services.menus) return std::nullopt;
    const BarModel& m = *model_;
    const double s = m.iconSize();
    // The slot's icon square on screen, from its centre.
    const Point c = slotCenterOnScreen(slotIndex);
    const Rect icon(c.x - s / 2, c.y - s / 2, s, s);
    const Size size = st.services.menus->menuSize(menu);
    Point topLeft;
    // Screen y grows upwards here. For a bottom bar with an icon spanning y 16 to 64 and a menu
    // 200 high, the top goes to 264, so the menu's lower edge rests on the icon's upper edge. On
    // the right edge the menu's width is subtracted instead, so it ends where the icon begins.
    switch (st.edge) {
    case BarEdge::bottom:
        topLeft = {icon.minX(), icon.maxY() + size.height};
        break;
    case BarEdge::top:
        topLeft = {icon.minX(), icon.minY()};
        break;
    case BarEdge::left:
        topLeft = {icon.maxX(), icon.maxY()};
        break;
    case BarEdge::right:
        topLeft = {icon.minX() - size.width, icon.maxY()};
        break;
    }
    auto w = st.alive.weak();
    // Stays set for as long as the menu runs, with a notification on either side so that listeners
    // can follow it.
    st.isMenuOpen = true;
    if (onPreviewStateChanged) onPreviewStateChanged();
    if (w.expired()) return std::nullopt;
    const std::optional<int> chosen = st.services.menus->popUp(menu, topLeft);
    // The menu ran its own loop: timers fired and an update may have closed this bar meanwhile.
    if (w.expired()) return chosen;
    st.isMenuOpen = false;
    if (onPreviewStateChanged) onPreviewStateChanged();
    return chosen;
}

// ---- Recent apps ----
RecentAppsPanel& DockPanel::recentPanel() {
    State& st = *state_;
    if (st.recentStorage) return *st.recentStorage;
    RecentAppsPanel& grid = st.makeListPopUp(st.recentStorage, st.popUpsSeen.recent,
                                             [this](std::optional<int> icon) { return isStackSlot(icon); });
    auto w = st.alive.weak();
    State* s = &st;
    grid.onPick = [w, s](int cell) {
        if (!w.expired()) s->recentPicked(cell);
    };
    grid.onContext = [w, s](int cell, Point at) {
        if (w.expired()) return;
        const auto& recents = s->self.model().recents();
        if (cell < 0 || cell >= int(recents.size()) || !s->self.onRecentContextMenu) return;
        // Copied, so the handler gets a valid app even if it changes the recents.
        const RecentApp app = recents[size_t(cell)];
        s->self.onRecentContextMenu(app, at);
    };
    grid.onClear = [w, s] {
        if (w.expired()) return;
        if (s->self.onClearRecents) s->self.onClearRecents();
        if (w.expired()) return;
        s->self.closeList();
        s->self.hideRecentPanel();
    };
    grid.onOutsideClick = [w, s] {
        if (w.expired()) return;
        s->self.closeList();
        s->self.hideRecentPanel();
    };
    return grid;
}

bool DockPanel::isRecentPanelOpen() const {
    return state_->recentStorage && state_->recentStorage->isOpen;
}

void DockPanel::hideRecentPanel() {
    State& st = *state_;
    if (!st.recentStorage || !st.recentStorage->isOpen) return;
    st.recentStorage->hide();
    if (onPreviewStateChanged) onPreviewStateChanged();
}

// The app is copied before the pop-ups close, because closing runs notifications that may change
// the recents or destroy the panel. Both pop-ups are closed by the time the pick is delivered.
void DockPanel::State::recentPicked(int cell) {
    const auto& recents = model().recents();
    if (cell < 0 || cell >= int(recents.size())) return;
    const RecentApp app = recents[size_t(cell)];
    auto w = alive.weak();
    self.closeList();
    self.hideRecentPanel();
    if (!w.expired() && self.onRecentAppPicked) self.onRecentAppPicked(app);
}

void DockPanel::openRecentPanel() {
    State& st = *state_;
    if (!model_->hasStack() || st.isHiddenState) return;
    closeList();
    // Without a recentLimit callback the row length is worked out from 8.
    const int perRow = RecentLayout::perRow(recentLimit ? recentLimit() : 8);
    RecentAppsPanel& grid = recentPanel();
    const Size size = grid.buildContent(model_->recents(), perRow);
    // The stack's slot follows the pinned slots and the open apps: with 4 pinned slots and 3 apps
    // it is index 7.
    st.placePopUp(grid.window(), size,
                  slotCenterOnScreen(int(model_->apps().size()) + model_->pinnedSlotCount()));
    // Set before the notification, so isRecentPanelOpen() already answers true to a handler that
    // asks.
    grid.isOpen = true;
    grid.installMonitors();
    if (onPreviewStateChanged) onPreviewStateChanged();
}
