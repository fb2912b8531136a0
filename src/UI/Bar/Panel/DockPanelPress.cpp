#include <cmath>

#include "Platform/Pointer.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Panel/DockPanelState.h"
#include "UI/Bar/Panel/DragGhostWindow.h"
#include "UI/Bar/Panel/ShortcutNotice.h"
#include "UI/Bar/PopUps/RecentAppsPanel.h"

namespace {
double pressDistance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool pressIsButtonEvent(Platform::PointerEventType t) {
    using T = Platform::PointerEventType;
    constexpr uint64_t mask = 0xE0000DE;
    (void)T::leftDown;
    return (mask >> static_cast<int>(t)) & 1u;
}

/// What a slot shows, by identity: an update that re-indexes the slots keeps it.
std::string pressSlotIdentity(const BarModel& m, int slot) {
    const auto what = m.slot(slot);
    if (!what) return slot == int(m.pinned().size()) && m.showsPinnedDropSpot() ? "spot" : "";
    switch (what->kind) {
    case BarLayout::Slot::Kind::pinned:
        return "pinned" + m.pinned()[size_t(what->index)].bundleID;
    case BarLayout::Slot::Kind::open:
        return "app" + std::to_string(m.apps()[size_t(what->index)].pid);
    case BarLayout::Slot::Kind::tail: {
        const TailItem t = m.tailItems()[size_t(what->index)];
        return t.kind == TailItem::Kind::stack ? "stack" : "accessory-" + t.accessory.description();
    }
    }
    return "";
}

std::optional<int> pressSlotOf(const BarModel& m, const std::string& identity) {
    if (identity.empty()) return std::nullopt;
    const int n = m.pinnedSlotCount() + int(m.apps().size()) + int(m.tailItems().size());
    for (int i = 0; i < n; ++i)
        if (pressSlotIdentity(m, i) == identity) return i;
    return std::nullopt;
}
} // namespace

bool DockPanel::State::sendEvent(const Platform::PointerEvent& event) {
    using T = Platform::PointerEventType;
    // The pointer's own location is exact where a window event's may be rounded to whole pixels. An
    // event read late (the app was busy) keeps its own place, though: the pointer has moved on since,
    // and a press taken where the pointer is now loses the gesture it starts.
    Platform::PointerEvent e = event;
    if (services.pointer) {
        const Point now = services.pointer->location();
        if (pressDistance(now, e.location) <= 1) e.location = now;
    }
    if (!self.takesInput && pressIsButtonEvent(e.type)) return true; // dropped
    const bool iconDrag = pinnedDrag.has_value() || openDrag.has_value();

    if (e.type == T::leftDown && (e.modifierFlags & Platform::PointerModifier::control)) {
        if (iconDrag) {
            cancelAllDrags();
            return true;
        }
        const bool hadList = listDrag.has_value();
        cancelAllDrags();
        if (hadList) return true;
        auto w = alive.weak();
        if (showContextMenu(e)) return true;
        if (w.expired()) return true;
        // Otherwise a plain press, below.
    }
    switch (e.type) {
    case T::leftDown:
        return leftPressed(e.location);
    case T::rightDown: {
        if (iconDrag) {
            cancelAllDrags();
            return true;
        }
        const bool hadList = listDrag.has_value();
        cancelAllDrags();
        if (hadList) return true;
        return showContextMenu(e);
    }
    case T::leftDragged:
        if (pinnedDrag) {
            pinnedDragMoved(e.location);
            return true;
        }
        if (openDrag) {
            openDragMoved(services.pointer ? services.pointer->location() : e.location);
            return true;
        }
        if (barMovePressActive) barMoveStep(e.location);
        return false;
    case T::leftUp:
        return leftReleased(e.location);
    default:
        return false;
    }
}

bool DockPanel::State::leftPressed(Point at) {
    cancelAllDrags();
    const std::optional<int> slotIndex = self.iconIndex(contentPoint(at));
    const auto what = slotIndex ? self.model().slot(*slotIndex) : std::nullopt;
    if (what && what->kind == BarLayout::Slot::Kind::pinned) {
        beginPinnedDrag(*slotIndex, what->index, at);
        return true;
    }
    if (what && what->kind == BarLayout::Slot::Kind::open &&
        self.model().apps()[size_t(what->index)].bundleID) {
        beginOpenDrag(*slotIndex, what->index, at);
        return true;
    }
    pressedIndex = slotIndex;
    pressedIdentity = slotIndex ? pressSlotIdentity(self.model(), *slotIndex) : "";
    pressScreenPoint = at;
    beginBarMove();
    return false;
}

bool DockPanel::State::leftReleased(Point at) {
    if (pinnedDrag || openDrag) {
        auto w = alive.weak();
        if (pinnedDrag)
            pinnedReleased();
        else
            openDragReleased();
        if (!w.expired() && self.onPressFinished) self.onPressFinished();
        return true;
    }
    barMoveTimer.cancel();
    // The release itself settles the press: no waiting for the poll.
    finishPress(at);
    return false;
}

bool DockPanel::State::showContextMenu(const Platform::PointerEvent& e) {
    const std::optional<int> slotIndex = self.iconIndex(contentPoint(e.location));
    if (!slotIndex) return false;
    const auto what = self.model().slot(*slotIndex);
    if (what && what->kind == BarLayout::Slot::Kind::tail) {
        const auto acc = self.model().accessory(*slotIndex);
        if (!acc || acc->kind == BarAccessory::Kind::shortcuts) return false;
    }
    if (!self.onContextMenu) return false;
    self.closePreview();
    self.closeList();
    self.hideRecentPanel();
    self.onContextMenu(self, *slotIndex, e.location);
    return true;
}

void DockPanel::State::beginBarMove() {
    barMoveTimer.cancel();
    barMovePressActive = true;
    barMoving = false;
    barMoveOrigin = window->frame().origin();
    // A release we never see (it went to another window) is caught by polling the buttons.
    if (!services.pointer) return;
    auto w = alive.weak();
    barMoveTimer = services.loop->timer(0.03, 0, true, [this, w] {
        if (w.expired()) return;
        if (services.pointer->pressedButtons() & Platform::PointerButton::left) return;
        barMoveTimer.cancel();
        // A busy app may see the button up before it has read the rest of the drag: a bar on the move
        // goes where the pointer let it go.
        const Point where = services.pointer->location();
        if (barMoving) barMoveStep(where);
        finishPress(where);
    });
}

void DockPanel::State::barMoveStep(Point screen) {
    // The bar starts to follow once the pointer has left the click radius, so clicks stay clicks.
    if (!barMoving && pressDistance(screen, pressScreenPoint) <= 3) return;
    if (!barMoving) self.cancelSlide(); // the bar is the person's now; a slide of ours would pull it back
    barMoving = true;
    Rect f = window->frame();
    f.x = barMoveOrigin.x + (screen.x - pressScreenPoint.x);
    f.y = barMoveOrigin.y + (screen.y - pressScreenPoint.y);
    window->setFrame(f);
}

void DockPanel::State::finishPress(Point releaseScreen) {
    barMovePressActive = false;
    barMoving = false;
    auto w = alive.weak();
    if (pressedIndex) {
        const std::string identity = pressedIdentity;
        const std::optional<int> pressedSlot = pressedIndex;
        pressedIndex.reset();
        pressedIdentity.clear();
        if (pressDistance(releaseScreen, pressScreenPoint) <= 3) {
            // The slot of the pressed item now: an update since the press may have moved it.
            const std::optional<int> now =
                identity.empty() ? pressedSlot : pressSlotOf(self.model(), identity);
            if (now) deliverClick(*now);
        }
    }
    if (!w.expired() && self.onPressFinished) self.onPressFinished();
}

void DockPanel::State::deliverClick(int index) {
    BarModel& m = model();
    if (m.hasStack() && index == m.pinnedSlotCount() + int(m.apps().size())) {
        self.closePreview();
        if (!self.isRecentPanelOpen()) {
            self.openRecentPanel();
        } else {
            self.closeList();
            self.hideRecentPanel();
        }
        return;
    }
    if (const auto kind = self.listKind(index)) {
        self.closePreview();
        if (shownList == kind)
            self.closeList();
        else
            self.showList(*kind);
        return;
    }
    const auto what = m.slot(index);
    if (what && what->kind == BarLayout::Slot::Kind::tail) {
        self.closePreview();
        if (services.notice) services.notice->hideTip();
        if (self.onTrashLook) self.onTrashLook();
        if (self.onIconClick) self.onIconClick(index);
        return;
    }
    hoveredIndex = index;
    machine.suppressedIcon = index;
    machine.hoveredIcon = index;
    machine.pointerInPanel = false;
    machine.pendingIcon.reset();
    machine.closeTime.reset();
    if (machine.openIcon) {
        machine.openIcon.reset();
        self.hidePreviewWindow();
    }
    scheduleTimer();
    if (self.onIconClick) self.onIconClick(index);
}

void DockPanel::State::cancelListDrag() {
    if (!listDrag) return;
    listDrag.reset();
    resetDragWishes();
    if (ghostStorage) ghostStorage->hide();
    auto w = alive.weak();
    services.loop->post([this, w] {
        if (w.expired()) return;
        if (self.onDragLayoutChanged) self.onDragLayoutChanged();
        if (!w.expired() && self.onDragFinished) self.onDragFinished();
    });
}

void DockPanel::State::cancelAllDrags() {
    cancelPinnedDrag(true);
    cancelOpenDrag(true);
    cancelListDrag();
}
