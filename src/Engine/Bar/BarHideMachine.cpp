/*
 * Decides step by step whether a bar is shown, from the pointer, holds and covering windows.
 * update() first brings the two timers up to date and then applies the mode's rule; deadline()
 * reads those timers to tell when a step is due without any movement.
 */
#include "Engine/Bar/BarHideMachine.h"

#include "Base/Geometry.h"

bool BarHideMachine::update(const Inputs& in) {
    if (in.mode == HidingMode::off) {
        shown = true;
        idleSince.reset();
        revealSince.reset();
        return true;
    }
    const bool away = !in.pointerInside && !in.pointerAtEdge;
    bool idleLongEnough = false;
    bool dwellDone = false;
    if (away) {
        revealSince.reset();
        if (in.hold) {
            // A hold clears the idle start, so the full 0.6 s runs again once it ends.
            idleSince.reset();
        } else {
            // Set only on the first step away: with a start at 10.0, a step at 10.3 is too early
            // and one at 10.7 is enough.
            if (!idleSince) idleSince = in.now;
            idleLongEnough = in.now - *idleSince >= idleDelay;
        }
    } else if (shown) {
        idleSince.reset();
        revealSince.reset();
    } else {
        if (!revealSince) revealSince = in.now;
        idleSince.reset();
        dwellDone = in.now - *revealSince >= revealDwell;
    }

    if (in.mode == HidingMode::autoHide) {
        if (!shown) {
            // A hold brings the bar back at once, without the dwell.
            if (in.hold || dwellDone) {
                shown = true;
                revealSince.reset();
                return true;
            }
            return false;
        }
        if (idleLongEnough) {
            shown = false;
            return false;
        }
        revealSince.reset();
        return true;
    }

    // hideWhenCovered
    if (shown) {
        // Idle time also counts while uncovered, so a bar left alone long enough hides on the
        // first step that finds it covered.
        if (in.covered && idleLongEnough) {
            shown = false;
            return false;
        }
        revealSince.reset();
        return true;
    }
    if (!in.covered || in.hold || dwellDone) {
        shown = true;
        revealSince.reset();
        return true;
    }
    return false;
}

// Only times strictly after `now` are given, so a delay that has already run out asks for no
// further step.
std::optional<double> BarHideMachine::deadline(double now) const {
    if (shown && idleSince && *idleSince + idleDelay > now) return *idleSince + idleDelay;
    if (!shown && revealSince && *revealSince + revealDwell > now) return *revealSince + revealDwell;
    return std::nullopt;
}

namespace CoverRule {
bool isCovered(const std::vector<Rect>& windows, const Rect& display, const Rect& bar) {
    for (const Rect& w : windows)
        if (!w.intersected(display).isEmpty() && !w.intersected(bar).isEmpty()) return true;
    return false;
}
} // namespace CoverRule

namespace PointerDeadlines {
// Absent values are skipped.
std::optional<double> earliest(const std::vector<std::optional<double>>& deadlines) {
    std::optional<double> best;
    for (const auto& d : deadlines)
        if (d && (!best || *d < *best)) best = d;
    return best;
}
} // namespace PointerDeadlines
