/*
 * Places a pop-up beside its bar, first choosing the side across the bar, then clamping both axes.
 */
#include "Engine/Bar/PopUpPlacement.h"

#include <algorithm>

namespace PopUpPlacement {

Rect frame(Size popUp, Point c, BarEdge edge, const Rect& b, const Rect& v) {
    const double w = popUp.width, h = popUp.height;
    double x = 0, y = 0;
    switch (edge) {
    case BarEdge::bottom:
        x = c.x - w / 2;
        // A bar whose top is at 76 puts the pop-up at y = 82.
        y = b.maxY() + gap;
        if (y + h > v.maxY()) y = b.minY() - gap - h;
        break;
    case BarEdge::top:
        x = c.x - w / 2;
        y = b.minY() - gap - h;
        if (y < v.minY()) y = b.maxY() + gap;
        break;
    case BarEdge::left:
        y = c.y - h / 2;
        x = b.maxX() + gap;
        if (x + w > v.maxX()) x = b.minX() - gap - w;
        break;
    case BarEdge::right:
        y = c.y - h / 2;
        x = b.minX() - gap - w;
        if (x < v.minX()) x = b.maxX() + gap;
        break;
    }
    // Runs after the side is chosen, so it also catches a pop-up that fits on neither side; one
    // larger than the frame starts at its left or bottom edge.
    x = std::min(std::max(x, v.minX()), std::max(v.minX(), v.maxX() - w));
    y = std::min(std::max(y, v.minY()), std::max(v.minY(), v.maxY() - h));
    return Rect{x, y, w, h};
}

} // namespace PopUpPlacement
