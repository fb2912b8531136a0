#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Model/DockPlacement.h"
#include "Model/SnapPosition.h"

/// Where a bar stands and what happens to a frame it was given: pure decisions over global
/// rectangles (y up, points), below the placement that applies them.
namespace BarPlacementRules {

/// A display's position when none is saved: `fallback` when set; else the bottom start on the Dock's
/// display while the Dock lies along the bottom ("orientation" neither "left" nor "right"), and the
/// bottom middle everywhere else.
SnapPosition defaultPosition(uint32_t displayID, const std::optional<SnapPosition>& fallback,
                             std::optional<uint32_t> dockDisplay, const std::string& dockOrientation);

/// The snap position an old free origin turns into: the one whose plain frame has its centre nearest to
/// the centre of the horizontal bar, `horizontalSize` big, that stood at `origin`.
SnapPosition legacySnap(Point origin, Size horizontalSize, const Rect& screenFrame, const Rect& visibleFrame);

/// Index into `SnapPosition::all()` of the position whose plain frame is nearest to `now`, a bar of
/// `horizontalSize` laid along its edge (ties go to the earlier position).
std::size_t nearestSnapIndex(const Rect& now, Size horizontalSize, const Rect& visibleFrame);

/// Every position's frame beside the Dock, in the order of `SnapPosition::all()`.
std::vector<Rect> snapFrames(Size horizontalSize, const Rect& screenFrame, const Rect& visibleFrame,
                             const std::optional<DockPlacement>& dock);

/// What a report that the bar's panel moved means.
enum class MoveReport {
    /// The frame the program set last: nothing to do.
    ours,
    /// The person's own gesture: the bar follows the pointer until it settles.
    byPerson,
    /// A slide of ours, or a bar the person let go of, still to settle: left alone.
    waits,
    /// Someone else (the window manager) moved it: it goes back.
    putBack,
};
MoveReport readMove(const Rect& frame, const Rect& lastApplied, bool movedByPointer, int slidesInFlight,
                    bool movedByPerson);

/// The frame of a bar that grew or shrank to `now` during an open-app drag, kept level with its start:
/// a vertical bar keeps its top, a horizontal bar its left end, moved back inside `screenFrame`.
Rect anchoredDuringOpenDrag(BarEdge edge, const Rect& old, const Rect& now, const Rect& screenFrame);

/// The frame of a bar the person holds, grown or shrunk to `size` from its top-left corner.
Rect grownFromTopLeft(const Rect& old, Size size);

} // namespace BarPlacementRules

/// How often a bar goes back from one frame someone else gave it: a window manager that insists on
/// the same frame is left alone after a few tries rather than fought forever, until the program sets
/// another frame or the window manager gives another.
class BarPutBack {
  public:
    static constexpr int maxTries = 3;
    /// The window manager gave `refused` while the program's frame is `target`: whether to set
    /// `target` again (and count the try).
    bool shouldPutBack(const Rect& refused, const Rect& target);

  private:
    Rect refused_;
    Rect target_;
    int tries_ = 0;
};
