#pragma once
#include "Base/Geometry.h"
#include "Model/BarPanelLayout.h"
#include "Model/SnapPosition.h"

/// Where a hidden bar stands and when the pointer counts as at its edge; global rectangles, y up.
namespace BarHideLayout {

/// The screen cut at the top of its visible frame: no menu bar, but the Dock's strip included.
Rect usableArea(const Rect& screenFrame, const Rect& visibleFrame);

/// Points of a hidden bar left on screen: 24 with "leave strip visible", else 1.
double stripWidth(bool leaveStrip);

/// The shown frame pushed past the usable area's edge so that min(thickness, strip) points remain.
Rect hiddenFrame(BarEdge edge, const Rect& shown, const Rect& usable, double strip);

/// The part of the hidden frame on screen; empty when there is none.
Rect strip(const Rect& hidden, const Rect& usable);

/// The panel layout: the shown frame while shown; while hidden, the panel clipped to the usable area
/// with the content shifted so its inner edge shows (a zero-size frame when nothing remains on screen).
BarPanelLayout layout(BarEdge edge, const Rect& shown, const Rect& usable, double strip, bool hidden);

/// The pointer within 2 pt of the screen edge on the bar's side and within the bar's span; on an edge
/// shared with another screen it must also still be on this screen.
bool pointerAtEdge(BarEdge edge, Point pointer, const Rect& screenFrame, const Rect& shown, bool sharedEdge);

} // namespace BarHideLayout
