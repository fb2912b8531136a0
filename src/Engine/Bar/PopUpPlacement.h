#pragma once
#include "Model/Geometry.h"
#include "Model/SnapPosition.h"

/// Where a pop-up of a bar stands: 6 pt off the bar on its inner side, centred on the anchor along
/// the bar; on the outer side when it does not fit; then clamped into the visible frame.
namespace PopUpPlacement {

constexpr double gap = 6;

/// `anchor` is usually a slot centre on screen; `visibleFrame` the bar screen's (the bar frame itself
/// when the screen is gone). Global coordinates, y up.
Rect frame(Size popUp, Point anchor, BarEdge edge, const Rect& barFrame, const Rect& visibleFrame);

} // namespace PopUpPlacement
