/*
 * Combines the overshoot on each axis: 3 right of and 4 above a corner gives 5.
 */
#include "Engine/Bar/DragRemoveRule.h"

#include <algorithm>
#include <cmath>

namespace DragRemoveRule {
double distance(Point p, const Rect& r) {
    const double dx = std::max({r.minX() - p.x, 0.0, p.x - r.maxX()});
    const double dy = std::max({r.minY() - p.y, 0.0, p.y - r.maxY()});
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace DragRemoveRule
