/*
 * Finds the screen under a point and fits the drag label beside the icon within it.
 */
#include "Engine/Bar/DragGhostMath.h"

#include <algorithm>

namespace DragGhostMath {

std::optional<Rect> screen(Point p, const std::vector<Rect>& screens) {
    for (const Rect& r : screens)
        if (r.contains(p)) return r;
    if (screens.empty()) return std::nullopt;
    return screens.front();
}

Rect labelFrame(Point c, double s, double labelWidth, const std::vector<Rect>& screens) {
    constexpr double height = 22;
    const double w = std::min(labelWidth + 20, 170.0);
    const Rect sc = screen(c, screens).value_or(Rect{-100000, -100000, 200000, 200000});
    double x = c.x + s / 2 + 8;
    // A 64 pt icon at x = 1880 on a screen ending at 1920 puts a 120 pt box at 1720.
    if (x + w > sc.maxX()) x = c.x - s / 2 - 8 - w;
    double y = c.y - 11;
    // The inner max keeps the upper limit from falling below the screen's left edge.
    x = std::min(std::max(x, sc.minX()), std::max(sc.minX(), sc.maxX() - w));
    y = std::min(std::max(y, sc.minY()), std::max(sc.minY(), sc.maxY() - height));
    return Rect{x, y, w, height};
}

} // namespace DragGhostMath
