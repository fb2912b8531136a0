/*
 * Computes where a bar stands for each snap position, without any state. frame gives the plain
 * position inside a visible frame, and the other placements build on it. frameBesideDock first
 * settles the room across the edge, then tries to stand level with the Dock, and last clamps to
 * the screen. nearest works the other way, trying each position's plain frame against a point.
 */
#include "Engine/Bar/BarSnapMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Rules/BarLayout.h"
#include "Platform/Screens.h"
#include "Settings/SettingRanges.h"

namespace BarSnapMath {

// What a desktop leaves of a screen must hold the thickest bar with its inset on both sides.
static_assert(IconSizeRange::largest + 16 + 2 * inset <= Platform::Screens::leastVisibleExtent);

// The edge fixes the coordinate across the bar and the spot the one along it, so x and y are each
// set once. A 400 × 64 bar at the bottom middle of a 1920 × 1080 frame at the origin gets x = 760,
// y = 12.
Rect frame(SnapPosition position, Size barSize, const Rect& v) {
    const double w = barSize.width, h = barSize.height;
    double x = 0, y = 0;
    switch (position.edge) {
    case BarEdge::bottom:
        y = v.minY() + inset;
        break;
    case BarEdge::top:
        y = v.maxY() - inset - h;
        break;
    case BarEdge::left:
        x = v.minX() + inset;
        break;
    case BarEdge::right:
        x = v.maxX() - inset - w;
        break;
    }
    // std::round rounds halves away from zero, as positions on displays left of the primary need.
    if (!isVertical(position.edge)) {
        switch (position.spot) {
        case BarSpot::start:
            x = v.minX() + inset;
            break;
        case BarSpot::middle:
            x = std::round((v.minX() + v.width / 2) - w / 2);
            break;
        case BarSpot::end:
            x = v.maxX() - inset - w;
            break;
        }
    } else {
        // On a side edge the start is the top, which is maxY with y up.
        switch (position.spot) {
        case BarSpot::start:
            y = v.maxY() - inset - h;
            break;
        case BarSpot::middle:
            y = std::round((v.minY() + v.height / 2) - h / 2);
            break;
        case BarSpot::end:
            y = v.minY() + inset;
            break;
        }
    }
    // This matters for a bar too long for the frame: it then begins at the frame's left or bottom
    // edge, whatever its spot.
    return BarPositionMath::clamp(Rect{x, y, w, h}, v);
}

Size barSize(BarEdge edge, double iconSize, int openCount, int pinnedCount, int tailCount,
             double emptyTextWidth) {
    // Icons of 48 pt make a bar 64 pt thick.
    const double thickness = iconSize + 16;
    const double length = BarLayout::length(openCount, pinnedCount, iconSize, tailCount, emptyTextWidth);
    return isVertical(edge) ? Size{thickness, length} : Size{length, thickness};
}

namespace {

/// The visible frame, but across the bar's edge the screen's own stretch where the visible frame is
/// too narrow for the bar and its inset on both sides: room another program keeps for itself must
/// not push a bar off its display.
Rect roomAcross(BarEdge edge, Size barSize, const Rect& f, const Rect& v) {
    // Only the axis across the edge is replaced; the visible frame still bounds the bar's length.
    // A 64 pt thick bar needs 88 pt, so a visible height of 80 takes the screen's y and height
    // instead.
    Rect room = v;
    if (isVertical(edge) && v.width < barSize.width + 2 * inset) {
        room.x = f.x;
        room.width = f.width;
    } else if (!isVertical(edge) && v.height < barSize.height + 2 * inset) {
        room.y = f.y;
        room.height = f.height;
    }
    return room;
}

Rect besideDock(SnapPosition position, Size barSize, const Rect& f, const Rect& v,
                const std::optional<DockPlacement>& dock) {
    const Rect base = frame(position, barSize, v);
    // The plain frame is the answer whenever one of the conditions for standing level with the
    // Dock fails.
    if (!dock || dock->edge == BarEdge::top || dock->edge != position.edge) return base;
    const Rect& d = dock->rect;
    if (d.isEmpty() || d.intersected(f).isEmpty()) return base;

    // The visible frame with the strip on the Dock's edge handed back, so that frame measures its
    // inset from the screen edge. With the screen at y = 0 and the visible frame at y = 80, a
    // bottom bar drops from y = 92 to y = 12.
    Rect widened;
    switch (dock->edge) {
    case BarEdge::bottom:
        // Without a reserved strip there is nothing to hand back. This also holds after roomAcross
        // has put the screen's stretch in place of the visible one.
        if (!(v.minY() > f.minY())) return base;
        widened = Rect{v.minX(), f.minY(), v.width, v.height + (v.minY() - f.minY())};
        break;
    case BarEdge::left:
        if (!(v.minX() > f.minX())) return base;
        widened = Rect{f.minX(), v.minY(), v.width + (v.minX() - f.minX()), v.height};
        break;
    case BarEdge::right:
        if (!(f.maxX() > v.maxX())) return base;
        widened = Rect{v.minX(), v.minY(), v.width + (f.maxX() - v.maxX()), v.height};
        break;
    case BarEdge::top:
        return base;
    }
    const Rect candidate = frame(position, barSize, widened);
    // The larger signed distance along the edge is the free space between bar and Dock, negative
    // when they overlap. A bar from 200 to 580 and a Dock from 600 to 1300 give max(-1100, 20) =
    // 20, enough for the inset; a bar ending at 590 leaves 10 and keeps the plain frame.
    const double gap = isVertical(position.edge)
                           ? std::max(candidate.minY() - d.maxY(), d.minY() - candidate.maxY())
                           : std::max(candidate.minX() - d.maxX(), d.minX() - candidate.maxX());
    return gap >= inset ? candidate : base;
}

} // namespace

Rect frameBesideDock(SnapPosition position, Size barSize, const Rect& f, const Rect& v,
                     const std::optional<DockPlacement>& dock) {
    // The outer clamp uses the screen rather than the visible frame, which would push the bar back
    // out of the Dock's strip.
    return BarPositionMath::clamp(
        besideDock(position, barSize, f, roomAcross(position.edge, barSize, f, v), dock), f);
}

SnapPosition nearest(Point centre, Size horizontal, const Rect& visibleFrame) {
    const Size vertical{horizontal.height, horizontal.width};
    // front() needs at least one position in the list.
    SnapPosition best = SnapPosition::all().front();
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const SnapPosition& p : SnapPosition::all()) {
        // Compares plain frames, so the Dock has no influence on which position wins.
        const Rect f = frame(p, isVertical(p.edge) ? vertical : horizontal, visibleFrame);
        const double d = std::hypot(f.midX() - centre.x, f.midY() - centre.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

// The stored origin is relative to the screen: on a screen starting at x = 1920, origin 100 and
// width 400 put the centre at 2220.
Point legacyCentre(Point origin, const Rect& screenFrame, Size horizontal) {
    return {screenFrame.minX() + origin.x + horizontal.width / 2,
            screenFrame.minY() + origin.y + horizontal.height / 2};
}

bool isSharedEdge(BarEdge edge, const Rect& shown, const Rect& screen, const std::vector<Rect>& others) {
    for (const Rect& o : others) {
        bool touches = false, overlaps = false;
        switch (edge) {
        case BarEdge::bottom:
            // With y up, the neighbour below meets this screen with its top edge.
            touches = std::abs(o.maxY() - screen.minY()) <= 1;
            break;
        case BarEdge::top:
            touches = std::abs(o.minY() - screen.maxY()) <= 1;
            break;
        case BarEdge::left:
            touches = std::abs(o.maxX() - screen.minX()) <= 1;
            break;
        case BarEdge::right:
            touches = std::abs(o.minX() - screen.maxX()) <= 1;
            break;
        }
        // Touching compares only one coordinate, so the stretches along the edge must overlap too.
        // The strict comparison leaves out a neighbour that merely meets the bar's end.
        if (isVertical(edge))
            overlaps = std::min(o.maxY(), shown.maxY()) > std::max(o.minY(), shown.minY());
        else
            overlaps = std::min(o.maxX(), shown.maxX()) > std::max(o.minX(), shown.minX());
        if (touches && overlaps) return true;
    }
    return false;
}

} // namespace BarSnapMath

namespace BarPositionMath {

Rect clamp(const Rect& frame, const Rect& c) {
    Rect r = frame;
    // An oversized frame is handled apart, since its upper limit would lie below the lower one.
    // Otherwise a width of 200 at x = 900 in a container from 0 to 1000 moves to 800.
    if (r.width >= c.width)
        r.x = c.x;
    else
        r.x = std::min(std::max(r.x, c.x), c.x + c.width - r.width);
    if (r.height >= c.height)
        r.y = c.y;
    else
        r.y = std::min(std::max(r.y, c.y), c.y + c.height - r.height);
    return r;
}

} // namespace BarPositionMath
