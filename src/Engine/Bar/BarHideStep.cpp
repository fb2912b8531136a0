/*
 * Turns one pointer look into a step of the bar's hiding machine and a fade decision. The geometry
 * comes first, then the machine's inputs, and the fade last because it depends on the state the
 * machine has just reached.
 */
#include "Engine/Bar/BarHideStep.h"

#include <algorithm>
#include <cmath>

#include "Engine/Bar/BarHideLayout.h"

namespace {
// Zero inside or on the border; 3 across and 4 up from a corner gives 5.
double distance(const Rect& r, Point p) {
    const double dx = std::max({r.minX() - p.x, 0.0, p.x - r.maxX()});
    const double dy = std::max({r.minY() - p.y, 0.0, p.y - r.maxY()});
    return std::hypot(dx, dy);
}
} // namespace

namespace BarHideStep {

Outcome step(BarHideMachine& machine, const Tick& tick, const BarLook& bar) {
    const Point p = tick.pointer;
    const Rect hiddenFrame = BarHideLayout::hiddenFrame(bar.edge, bar.shown, bar.usable, tick.strip);
    const Rect stripRect = BarHideLayout::strip(hiddenFrame, bar.usable);
    const bool inStrip = !stripRect.isEmpty() && stripRect.contains(p);
    const bool inside = bar.shown.contains(p) || inStrip;
    // A press counts only with the pointer on the bar, so dragging elsewhere does not hold it.
    const bool hold = bar.busy || (inside && tick.leftDown) || bar.userMoved;
    Outcome out;
    if (tick.mode != HidingMode::off) {
        BarHideMachine::Inputs in;
        in.mode = tick.mode;
        // A hidden bar is only where its strip is.
        in.pointerInside = machine.shown ? inside : inStrip;
        in.pointerAtEdge = BarHideLayout::pointerAtEdge(bar.edge, p, bar.screen, bar.shown, bar.sharedEdge);
        in.hold = hold;
        in.covered = bar.covered;
        in.now = tick.now;
        const bool wasShown = machine.shown;
        // update() changes `shown`, hence the copy taken before it. A bar being moved still steps
        // its machine; only the slide is withheld.
        out.slide = machine.update(in) != wasShown && !bar.userMoved;
        out.deadline = machine.deadline(tick.now);
    }
    if (tick.fading) {
        const bool hidden = tick.mode != HidingMode::off && !machine.shown;
        // Measured against the panel as it stands after the step, so a hidden bar is judged by its
        // strip.
        const Rect panel =
            BarHideLayout::layout(bar.edge, bar.shown, bar.usable, tick.strip, hidden).panelFrame;
        out.faded = !hold && distance(panel, p) > 0;
    }
    return out;
}

} // namespace BarHideStep
