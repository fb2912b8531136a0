/*
 * Pure decisions about where a bar stands and what a reported move means; BarPutBack holds the
 * only state, its count of tries. The snap functions take the bar's size as it lies horizontally
 * and leave the plain geometry to BarSnapMath. nearestSnapIndex and snapFrames walk
 * SnapPosition::all() in the same order, so an index from one picks the matching frame from the
 * other.
 */
#include "Engine/Bar/BarPlacementRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Bar/BarSnapMath.h"

namespace BarPlacementRules {

namespace {
// Swaps the sides for a vertical edge: 400 × 64 becomes 64 × 400 on the left.
Size along(BarEdge edge, Size horizontal) {
    return isVertical(edge) ? Size{horizontal.height, horizontal.width} : horizontal;
}
} // namespace

SnapPosition defaultPosition(uint32_t displayID, const std::optional<SnapPosition>& fallback,
                             std::optional<uint32_t> dockDisplay, const std::string& orientation) {
    if (fallback) return *fallback;
    if (dockDisplay && *dockDisplay == displayID && orientation != "left" && orientation != "right")
        return {BarEdge::bottom, BarSpot::start};
    return {BarEdge::bottom, BarSpot::middle};
}

SnapPosition legacySnap(Point origin, Size horizontal, const Rect& screenFrame, const Rect& visibleFrame) {
    // The size goes in unturned, because nearest turns it itself for the side edges.
    return BarSnapMath::nearest(BarSnapMath::legacyCentre(origin, screenFrame, horizontal), horizontal,
                                visibleFrame);
}

std::size_t nearestSnapIndex(const Rect& now, Size horizontal, const Rect& visibleFrame) {
    const auto& all = SnapPosition::all();
    std::size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Rect f = BarSnapMath::frame(all[i], along(all[i].edge, horizontal), visibleFrame);
        const double d = std::hypot(f.midX() - now.midX(), f.midY() - now.midY());
        // The strict comparison keeps the earlier position on a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::vector<Rect> snapFrames(Size horizontal, const Rect& screenFrame, const Rect& visibleFrame,
                             const std::optional<DockPlacement>& dock) {
    std::vector<Rect> frames;
    for (const auto& p : SnapPosition::all())
        frames.push_back(
            BarSnapMath::frameBesideDock(p, along(p.edge, horizontal), screenFrame, visibleFrame, dock));
    return frames;
}

MoveReport readMove(const Rect& frame, const Rect& lastApplied, bool movedByPointer, int slidesInFlight,
                    bool movedByPerson) {
    // Tested before the gesture, so a report of our own frame stays ours even while the pointer
    // holds the bar.
    if (frame == lastApplied) return MoveReport::ours;
    // Only the person's own gesture moves a bar for good, however soon it follows a move of ours.
    if (movedByPointer) return MoveReport::byPerson;
    if (slidesInFlight > 0 || movedByPerson) return MoveReport::waits;
    return MoveReport::putBack;
}

Rect anchoredDuringOpenDrag(BarEdge edge, const Rect& old, const Rect& now, const Rect& F) {
    double x, y;
    // With y up the top is maxY, so a top at 400 and a new height of 360 give y = 40. The start
    // end is corrected last in both branches: a bar longer than the screen keeps its top or left
    // end in view.
    if (isVertical(edge)) {
        x = old.minX();
        y = old.maxY() - now.height;
        if (y < F.minY()) y = F.minY();
        if (y + now.height > F.maxY()) y = F.maxY() - now.height;
    } else {
        y = old.minY();
        x = old.minX();
        if (x + now.width > F.maxX()) x = F.maxX() - now.width;
        if (x < F.minX()) x = F.minX();
    }
    return Rect{x, y, now.width, now.height};
}

Rect grownFromTopLeft(const Rect& old, Size size) {
    // The origin is the bottom-left corner, so a taller size must lower y to hold the top still.
    return Rect{old.minX(), old.maxY() - size.height, size.width, size.height};
}

} // namespace BarPlacementRules

bool BarPutBack::shouldPutBack(const Rect& refused, const Rect& target) {
    // A change in either rectangle starts a new count; an unchanged pair yields true three times,
    // then false.
    if (refused != refused_ || target != target_) {
        refused_ = refused;
        target_ = target;
        tries_ = 0;
    }
    if (tries_ >= maxTries) return false;
    ++tries_;
    return true;
}
