#pragma once
#include <optional>
#include <vector>

#include "Base/Geometry.h"
#include "Model/DockPlacement.h"
#include "Model/SnapPosition.h"

/// The geometry of snap positions: pure functions over global rectangles (y up, points).
namespace BarSnapMath {

/// Distance of a bar from the edges of the visible frame.
constexpr double inset = 12;

/// The bar's frame at `position` inside `visibleFrame`, 12 pt off the edges; only the middle spot is
/// rounded (halves away from zero). The result is clamped into the visible frame.
Rect frame(SnapPosition position, Size barSize, const Rect& visibleFrame);

/// The bar's size from its contents: thickness s + 16, length by `BarLayout::length` (room for the
/// empty text, `emptyTextWidth` wide, when the bar holds nothing), laid along the edge.
Size barSize(BarEdge edge, double iconSize, int openCount, int pinnedCount, int tailCount,
             double emptyTextWidth);

/// The frame at `position` beside the system Dock: when the Dock stands on this screen, on the same
/// edge (not the top) and reserves space there, the bar moves down to 12 pt from the screen edge,
/// level with the Dock, provided it keeps 12 pt clear of it; otherwise the plain `frame`. Where the
/// visible frame cannot hold the bar across its edge, the screen's frame stands in for it there;
/// the result is kept inside `screenFrame`.
Rect frameBesideDock(SnapPosition position, Size barSize, const Rect& screenFrame, const Rect& visibleFrame,
                     const std::optional<DockPlacement>& dock);

/// The position whose plain snap frame has its centre nearest to `centre`; `horizontalSize` is the
/// bar's size on a bottom or top edge (turned for the side edges). Ties go to the earlier position of
/// `SnapPosition::all()`.
SnapPosition nearest(Point centre, Size horizontalSize, const Rect& visibleFrame);

/// The centre of a bar an earlier scheme kept at a free origin: a horizontal bar whose bottom-left
/// corner stood at `origin` from the screen's bottom-left corner.
Point legacyCentre(Point origin, const Rect& screenFrame, Size horizontalSize);

/// Whether another screen touches this screen's edge on the bar's side (within 1 pt) and overlaps the
/// bar along that edge, so a pointer crossing the edge may be on its way to the neighbour.
bool isSharedEdge(BarEdge edge, const Rect& shown, const Rect& screenFrame,
                  const std::vector<Rect>& otherScreens);

} // namespace BarSnapMath

namespace BarPositionMath {
/// Moves `frame` (keeping its size) into `container`, axis by axis; a frame at least as large as the
/// container on an axis takes the container's origin there.
Rect clamp(const Rect& frame, const Rect& container);
} // namespace BarPositionMath
