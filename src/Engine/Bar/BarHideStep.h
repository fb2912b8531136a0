#pragma once
#include <optional>

#include "Base/Geometry.h"
#include "Engine/Bar/BarHideMachine.h"
#include "Model/HidingMode.h"
#include "Model/SnapPosition.h"

/// One look at the pointer for one bar: what holds it shown, where the pointer counts as on it, and
/// what follows for its hiding machine, its slide and its fade. Global rectangles, y up.
namespace BarHideStep {

/// What one look reads once for every bar.
struct Tick {
    HidingMode mode = HidingMode::off;
    bool fading = false;
    Point pointer;
    double now = 0;
    bool leftDown = false;
    /// Points of a hidden bar left on screen.
    double strip = 0;
};

/// What it reads of one bar and its screen.
struct BarLook {
    BarEdge edge = BarEdge::bottom;
    Rect screen;
    /// The screen cut at the top of its visible frame.
    Rect usable;
    /// The frame the bar takes while it shows.
    Rect shown;
    /// The bar's edge of the screen touches another screen.
    bool sharedEdge = false;
    /// A window of the frontmost app overlaps the bar (only asked in hide-when-covered).
    bool covered = false;
    /// A pop-up, menu or icon drag of the bar's own is open.
    bool busy = false;
    /// The person is moving the bar.
    bool userMoved = false;
};

/// What the look decided.
struct Outcome {
    /// The bar turned shown or hidden and slides there.
    bool slide = false;
    /// When to look again though nothing moves.
    std::optional<double> deadline;
    /// Whether the bar is faded now; none while fading is off.
    std::optional<bool> faded;
    bool operator==(const Outcome&) const = default;
};

/// Steps the bar's machine (unless hiding is off) and answers what follows. What keeps a bar shown
/// also keeps it from fading: a pop-up, menu or drag of its own, a press on it, the person moving it.
/// A bar the person moves never slides.
Outcome step(BarHideMachine& machine, const Tick& tick, const BarLook& bar);

} // namespace BarHideStep
