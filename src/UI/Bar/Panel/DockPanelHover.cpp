/*
 * Drives the window previews and the Trash tip from pointer movement. pointerMoved and pointerLeft
 * feed the hover state machine, perform carries out the open and close actions it returns, and
 * scheduleTimer sleeps until its next deadline and then ticks it. Each change to the machine's
 * times must be followed by scheduleTimer, or the pending open or close would not fire when due.
 * Hooks may destroy the panel, so callbacks that outlive a call hold a weak token and test it
 * first.
 */
#include <algorithm>

#include "Engine/Previews/PreviewCard.h"
#include "Engine/Rules/TrashState.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Panel/DockPanelState.h"
#include "UI/Bar/Panel/ShortcutNotice.h"
#include "UI/Bar/PopUps/PreviewPanel.h"

void DockPanel::pointerMoved(Point local) {
    State& st = *state_;
    if (!takesInput) return;
    const std::optional<int> i = iconIndex(local);
    st.hoverListChanged(listKind(i));
    auto noIcon = [&] {
        // With no icon hovered and none suppressed the machine has nothing to learn, so moves over
        // empty bar space cost nothing. A suppressed icon must still be told that the pointer
        // left.
        if (!st.hoveredIndex && !st.machine.suppressedIcon) return;
        st.hoveredIndex.reset();
        st.perform(st.machine.iconHovered(std::nullopt, st.now()));
        st.scheduleTimer();
    };
    if (!i) {
        st.hoverTrashChanged(false);
        st.lastHoverSlot.reset();
        noIcon();
        return;
    }
    const auto acc = model_->accessory(*i);
    st.hoverTrashChanged(acc && acc->kind == BarAccessory::Kind::trash);
    // onIconHovered fires once on entering a slot, not on each move within it. pointerLeft clears
    // lastHoverSlot, so coming back to the same slot fires it again.
    if (st.lastHoverSlot != i) {
        st.lastHoverSlot = i;
        if (onIconHovered) onIconHovered(*i);
    }
    // A slot without a running target has no windows to preview, so for the machine it counts as
    // no icon at all.
    if (!model_->runningTarget(*i)) {
        noIcon();
        return;
    }
    // With a list already on show, moving to another icon opens its preview at once instead of
    // waiting for the hover delay; showPreview then closes the list.
    if (st.shownList && st.hoveredIndex != i) {
        st.hoveredIndex = i;
        st.perform(st.machine.openNow(*i));
        st.scheduleTimer();
        return;
    }
    // Moves within one icon are not passed on, so the machine sees one arrival per icon. While an
    // icon is suppressed the machine is still asked.
    if (st.hoveredIndex == i && !st.machine.suppressedIcon) return;
    st.hoveredIndex = i;
    st.perform(st.machine.iconHovered(*i, st.now()));
    st.scheduleTimer();
}

void DockPanel::pointerLeft() {
    State& st = *state_;
    st.lastHoverSlot.reset();
    st.hoverListChanged(std::nullopt);
    st.hoverTrashChanged(false);
    if (!st.hoveredIndex && !st.machine.suppressedIcon) return;
    st.hoveredIndex.reset();
    st.perform(st.machine.iconHovered(std::nullopt, st.now()));
    st.scheduleTimer();
}

void DockPanel::State::perform(const HoverStateMachine::Actions& actions) {
    for (const auto& a : actions) {
        if (a.kind == HoverStateMachine::Action::Kind::close)
            self.hidePreviewWindow();
        else
            self.showPreview(a.icon);
    }
}

void DockPanel::State::scheduleTimer() {
    // At most one timer is pending: the old one goes first, and with no deadline none replaces it.
    // A deadline that has already passed is clamped to a delay of 0.
    previewTimer.cancel();
    const auto deadline = machine.nextDeadline();
    if (!deadline) return;
    auto w = alive.weak();
    previewTimer = services.loop->timer(std::max(*deadline - now(), 0.0), 0, false, [this, w] {
        if (w.expired()) return;
        previewTimer = {};
        perform(machine.tick(now()));
        // perform can run hooks that end the panel, so the token is tested again before members
        // are used.
        if (!w.expired()) scheduleTimer();
    });
}

// Forgets the open preview but keeps hoveredIcon, as the pointer may still rest on the icon.
// closePreview clears that too.
void DockPanel::State::resetMachineOpen() {
    machine.openIcon.reset();
    machine.pendingIcon.reset();
    machine.closeTime.reset();
    machine.pointerInPanel = false;
}

// The panel is built on first use and kept; later calls return the same one with its callbacks
// already wired.
PreviewPanel& DockPanel::preview() {
    State& st = *state_;
    if (st.previewStorage) return *st.previewStorage;
    st.previewStorage = std::make_unique<PreviewPanel>(*st.services.panels);
    st.popUpMade(st.popUpsSeen.preview);
    PreviewPanel& p = *st.previewStorage;
    p.setGlass(st.glassOn);
    auto w = st.alive.weak();
    State* s = &st;
    p.onPointerEntered = [w, s] {
        if (w.expired()) return;
        s->machine.pointerInPanel = true;
        // Moving from the icon into the preview cancels the close that leaving the icon had
        // started, so the cards can be reached.
        s->machine.closeTime.reset();
        s->scheduleTimer();
    };
    p.onPointerExited = [w, s] {
        if (!w.expired()) s->previewPointerExited();
    };
    p.onCardClick = [w, s](int64_t c) {
        if (w.expired() || !s->previewIconIndex || !s->previewStorage) return;
        const auto& content = s->previewStorage->content();
        // The click carries a bare index, which is checked against the cards shown now.
        if (!content || c < 0 || c >= int64_t(content->cards.size())) return;
        // Card and slot are copied before closePreview, which clears previewIconIndex and hides
        // the panel the card belongs to.
        const PreviewCard card = content->cards[size_t(c)];
        const int slotIndex = *s->previewIconIndex;
        s->self.closePreview();
        if (s->self.onCardClick) s->self.onCardClick(s->self, slotIndex, card);
    };
    p.onHelpClick = [w, s] {
        if (w.expired()) return;
        s->self.closePreview();
        if (s->self.onScreenRecordingHelp) s->self.onScreenRecordingHelp();
    };
    return p;
}

void DockPanel::State::previewPointerExited() {
    machine.pointerInPanel = false;
    // The close delay starts only if a preview is open, the pointer is not on an icon, and no
    // close is already running; a running one keeps its earlier time.
    if (machine.openIcon && !machine.hoveredIcon && !machine.closeTime)
        machine.closeTime = now() + HoverStateMachine::closeDelay;
    scheduleTimer();
}

void DockPanel::showPreview(int slotIndex) {
    State& st = *state_;
    if (!model_->runningTarget(slotIndex) || !previewContentProvider) {
        // The machine already counts this icon as open when it asks for the preview. Without the
        // reset it would go on believing so with nothing on screen.
        st.resetMachineOpen();
        hidePreviewWindow();
        return;
    }
    const PreviewContent content = previewContentProvider(*this, slotIndex);
    if (content.cards.empty()) {
        st.resetMachineOpen();
        hidePreviewWindow();
        return;
    }
    // List and recent panel go first so that the preview does not share the screen with them.
    closeList();
    hideRecentPanel();
    st.previewIconIndex = slotIndex;
    PreviewPanel& p = preview();
    p.show(content, slotCenterOnScreen(slotIndex), st.barFrame(), st.visibleFrame(), st.edge);
    if (onPreviewStateChanged) onPreviewStateChanged();
    // Pictures arrive later, when the panel may show other content. The generation goes back with
    // each one so that setImage can tell which content it was loaded for.
    const int64_t generation = p.generation();
    if (thumbnailLoader) {
        // A picture may come back after the preview panel was released; it is dropped then.
        thumbnailLoader(content, st.screenScale(),
                        [w = p.weak(), panel = &p, generation](uint32_t windowID, Platform::ImageRef image) {
                            if (!w.expired()) panel->setImage(std::move(image), windowID, generation);
                        });
    }
}

void DockPanel::hidePreviewWindow() {
    State& st = *state_;
    const bool had = st.previewIconIndex.has_value();
    st.previewIconIndex.reset();
    if (st.previewStorage) st.previewStorage->hide();
    // The hook runs only if a preview was up, and after the index is cleared, so it sees the
    // closed state.
    if (had && onPreviewStateChanged) onPreviewStateChanged();
}

// Ends the preview together with its pending opens and closes. Cancelling the timer matters: an
// old deadline could otherwise tick after the close.
void DockPanel::closePreview() {
    State& st = *state_;
    st.hoveredIndex.reset();
    st.machine.openIcon.reset();
    st.machine.hoveredIcon.reset();
    st.machine.pendingIcon.reset();
    st.machine.closeTime.reset();
    st.machine.pointerInPanel = false;
    st.previewTimer.cancel();
    hidePreviewWindow();
}

void DockPanel::windowsChanged(const std::set<uint32_t>& currentWindowIDs) {
    State& st = *state_;
    if (!st.previewIconIndex || !st.previewStorage || !st.previewStorage->content()) return;
    const auto& cards = st.previewStorage->content()->cards;
    // Only a missing window matters. Cards 11 and 12 against current windows 11 and 13 lack 12 and
    // go on; against 11, 12 and 13 nothing happens, as a new window alone does not refresh the
    // preview.
    const bool allThere = std::all_of(cards.begin(), cards.end(), [&](const PreviewCard& c) {
        return currentWindowIDs.count(c.windowID) > 0;
    });
    if (allThere) return;
    // With the pointer on an icon or in the preview the cards are rebuilt in place; otherwise the
    // preview closes, as nobody is pointing at it.
    if (st.machine.hoveredIcon || st.machine.pointerInPanel) {
        showPreview(*st.previewIconIndex);
        st.scheduleTimer();
    } else {
        closePreview();
    }
}

void DockPanel::State::hoverTrashChanged(bool hovering) {
    if (hovering == hoverTrash) return;
    hoverTrash = hovering;
    trashTipTimer.cancel();
    if (!hovering) {
        if (services.notice) services.notice->hideTip();
        return;
    }
    if (self.onTrashLook) self.onTrashLook();
    // During a started icon drag or a list drag no tip is armed, though onTrashLook has already
    // run.
    if ((pinnedDrag && pinnedDrag->started) || (openDrag && openDrag->started) || listDrag) return;
    auto w = alive.weak();
    trashTipTimer = services.loop->timer(0.25, 0, false, [this, w] {
        if (w.expired()) return;
        trashTipTimer = {};
        if (!hoverTrash) return;
        // The Trash may have left the tail in the meantime: then there is nothing to point at.
        const auto slotIndex = trashSlot();
        if (!slotIndex) return;
        if (!services.notice) return;
        // No value from the hook means the count failed, while a missing hook counts as 0 items
        // and reads as empty.
        const std::optional<int> count = self.trashItemCount ? self.trashItemCount() : std::optional<int>(0);
        const int n = count.value_or(0);
        std::string text;
        if (!count)
            text = "Trash can't be read"; // not "empty": the folder may well hold items
        else if (n < 1)
            text = "Trash is empty";
        else if (n == 1)
            text = "Trash: 1 item";
        else
            text = "Trash: " + TrashState::formatted(n) + " items";
        if (!services.notice) return;
        services.notice->place(text, self, self.slotCenterOnScreen(*slotIndex));
        services.notice->cancelPendingHide();
    });
}
