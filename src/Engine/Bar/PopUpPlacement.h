#pragma once
#include "Base/Geometry.h"
#include "Model/SnapPosition.h"

/// Where a pop-up of a bar stands: 6 pt off the bar on its inner side, centred on the anchor along
/// the bar; on the outer side when it does not fit; then clamped into the visible frame.
namespace PopUpPlacement {

constexpr double gap = 6;

/// `anchor` is usually a slot centre on screen; `visibleFrame` the bar screen's (the bar frame itself
/// when the screen is gone). Global coordinates, y up.
Rect frame(Size popUp, Point anchor, BarEdge edge, const Rect& barFrame, const Rect& visibleFrame);

/// The same rule with another gap, and optionally without going to the outer side (the sample bars'
/// label stands 4 pt off its bar and only slides along the bounds).
Rect frame(Size popUp, Point anchor, BarEdge edge, const Rect& barFrame, const Rect& bounds, double gap,
           bool flipsWhenItDoesNotFit);

} // namespace PopUpPlacement
