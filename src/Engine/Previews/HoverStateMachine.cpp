/*
 * Holds the hover state of one bar and turns each pointer event into at most one action for the
 * owner to carry out. Opening and closing wait for deadlines that tick checks against the time
 * passed in, while switching between icons with a preview open is immediate. A click suppresses
 * its icon until the pointer reports something else or openNow is called.
 */
#include "Engine/Previews/HoverStateMachine.h"

HoverStateMachine::Actions HoverStateMachine::iconHovered(std::optional<Icon> icon, double now) {
    hoveredIcon = icon;
    if (suppressedIcon) {
        if (icon == suppressedIcon) return {};
        suppressedIcon.reset();
    }
    if (!icon) {
        pendingIcon.reset();
        // The first departure sets the deadline and repeats do not move it: leaving at 10.0 closes
        // at 10.3, unless an icon or the panel is entered before.
        if (openIcon && !pointerInPanel && !closeTime) closeTime = now + closeDelay;
        return {};
    }
    closeTime.reset();
    if (!openIcon) {
        // Re-hovering the pending icon keeps its time, so jitter on one icon does not delay it.
        if (pendingIcon != icon) {
            pendingIcon = icon;
            pendingTime = now + openDelay;
        }
        return {};
    }
    pendingIcon.reset();
    if (openIcon == icon) return {};
    openIcon = icon;
    return {Action::switchTo(*icon)};
}

HoverStateMachine::Actions HoverStateMachine::tick(double now) {
    if (pendingIcon && now >= pendingTime) {
        const Icon due = *pendingIcon;
        pendingIcon.reset();
        // A pending open is dropped if a preview is already open by now.
        if (!openIcon) {
            openIcon = due;
            return {Action::open(due)};
        }
    }
    if (closeTime && now >= *closeTime) {
        closeTime.reset();
        openIcon.reset();
        // Left true, this would keep the next preview from getting a close deadline when the
        // pointer leaves its icon.
        pointerInPanel = false;
        return {Action::close()};
    }
    return {};
}

HoverStateMachine::Actions HoverStateMachine::openNow(Icon icon) {
    suppressedIcon.reset();
    hoveredIcon = icon;
    pendingIcon.reset();
    closeTime.reset();
    if (openIcon == icon) return {};
    // Read before openIcon is overwritten, as it decides between open and switch.
    const bool wasOpen = openIcon.has_value();
    openIcon = icon;
    return {wasOpen ? Action::switchTo(icon) : Action::open(icon)};
}

void HoverStateMachine::panelEntered() {
    pointerInPanel = true;
    closeTime.reset();
}

void HoverStateMachine::panelExited(double now) {
    pointerInPanel = false;
    // While the pointer is on an icon, the preview stays open without a deadline.
    if (openIcon && !hoveredIcon && !closeTime) closeTime = now + closeDelay;
}

HoverStateMachine::Actions HoverStateMachine::iconClicked(Icon icon) {
    suppressedIcon = icon;
    hoveredIcon = icon;
    pointerInPanel = false;
    pendingIcon.reset();
    closeTime.reset();
    if (!openIcon) return {};
    openIcon.reset();
    return {Action::close()};
}

void HoverStateMachine::reset() {
    openIcon.reset();
    hoveredIcon.reset();
    pendingIcon.reset();
    closeTime.reset();
    pointerInPanel = false;
}

std::optional<double> HoverStateMachine::nextDeadline() const {
    // pendingTime keeps its old value after an open is dropped, so it counts only while
    // pendingIcon is set.
    if (pendingIcon) {
        if (closeTime && *closeTime < pendingTime) return closeTime;
        return pendingTime;
    }
    return closeTime;
}
