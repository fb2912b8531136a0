#pragma once
#include <optional>
#include <vector>

/// Turns pointer events over a bar's icons and its preview panel into open, switch and close
/// decisions. A plain value without timers: every operation takes the uptime of its event, and the
/// owner keeps one timer at `nextDeadline()` and calls `tick` when it fires.
struct HoverStateMachine {
    using Icon = int; // a slot index of the bar

    struct Action {
        enum class Kind { open, switchTo, close };
        Kind kind = Kind::close;
        Icon icon = 0; // meaningful for open and switchTo

        static Action open(Icon i) { return {Kind::open, i}; }
        static Action switchTo(Icon i) { return {Kind::switchTo, i}; }
        static Action close() { return {Kind::close, 0}; }
        bool operator==(const Action& o) const {
            return kind == o.kind && (kind == Kind::close || icon == o.icon);
        }
    };
    using Actions = std::vector<Action>; // empty or exactly one

    /// Resting on an icon this long opens its preview.
    static constexpr double openDelay = 0.25;
    /// Leaving both the icons and the panel closes the preview after this long.
    static constexpr double closeDelay = 0.3;

    std::optional<Icon> openIcon;
    std::optional<Icon> hoveredIcon;
    bool pointerInPanel = false;
    std::optional<Icon> pendingIcon;
    double pendingTime = 0;
    std::optional<double> closeTime;
    std::optional<Icon> suppressedIcon;

    /// The pointer is over `icon`, or over no app icon when none.
    Actions iconHovered(std::optional<Icon> icon, double now);
    /// Fires a due open, else a due close.
    Actions tick(double now);
    /// Opens or switches to `icon` at once (an item list pop-up of the bar is open).
    Actions openNow(Icon icon);
    void panelEntered();
    void panelExited(double now);
    /// A clicked icon closes its preview and stays shut until the pointer reports something else.
    Actions iconClicked(Icon icon);
    /// The preview was closed from outside; a suppression survives.
    void reset();

    /// The earliest time at which `tick` can do something.
    std::optional<double> nextDeadline() const;

    bool operator==(const HoverStateMachine&) const = default;
};
