/*
 * Computes where a hidden bar's frame, visible strip and panel lie, and whether the pointer
 * touches the bar's screen edge. The functions are pure: layout() builds on hiddenFrame(), clips
 * it to the usable area and expresses the cut as a content offset.
 */
#include "Engine/Bar/BarHideLayout.h"

#include <algorithm>
#include <cmath>

namespace BarHideLayout {

// With a screen from y 0 to 900 and a visible frame from 70 to 875, the result runs from 0 to 875.
Rect usableArea(const Rect& f, const Rect& v) {
    return Rect{f.x, f.y, f.width, v.maxY() - f.minY()};
}

double stripWidth(bool leaveStrip) {
    return leaveStrip ? 24 : 1;
}

// A bottom bar 60 high with a strip of 1 over an area starting at y 0 moves to y -59, leaving its
// top point visible. The min() keeps a bar thinner than the strip entirely on screen.
Rect hiddenFrame(BarEdge edge, const Rect& shown, const Rect& s, double k) {
    const double w = shown.width, h = shown.height;
    switch (edge) {
    case BarEdge::bottom:
        return Rect{shown.x, s.minY() - (h - std::min(h, k)), w, h};
    case BarEdge::top:
        return Rect{shown.x, s.maxY() - std::min(h, k), w, h};
    case BarEdge::left:
        return Rect{s.minX() - (w - std::min(w, k)), shown.y, w, h};
    case BarEdge::right:
        return Rect{s.maxX() - std::min(w, k), shown.y, w, h};
    }
    return shown;
}

Rect strip(const Rect& hidden, const Rect& usable) {
    return hidden.intersected(usable);
}

BarPanelLayout layout(BarEdge edge, const Rect& shown, const Rect& usable, double k, bool hidden) {
    if (!hidden) return BarPanelLayout{shown, Point{}};
    const Rect h = hiddenFrame(edge, shown, usable, k);
    const Rect clip = h.intersected(usable);
    if (clip.isEmpty()) return BarPanelLayout{Rect{h.x, h.y, 0, 0}, Point{}};
    // In that example the clip starts at y 0 and the offset is -59, so the content's upper end
    // fills the panel.
    return BarPanelLayout{clip, Point{h.minX() - clip.minX(), h.minY() - clip.minY()}};
}

// On a shared edge the minimum side belongs to this screen and the maximum side does not, hence >=
// against <.
bool pointerAtEdge(BarEdge edge, Point p, const Rect& f, const Rect& shown, bool shared) {
    switch (edge) {
    case BarEdge::bottom:
        return std::abs(p.y - f.minY()) <= 2 && (!shared || p.y >= f.minY()) && shown.minX() <= p.x &&
               p.x <= shown.maxX();
    case BarEdge::top:
        return std::abs(p.y - f.maxY()) <= 2 && (!shared || p.y < f.maxY()) && shown.minX() <= p.x &&
               p.x <= shown.maxX();
    case BarEdge::left:
        return std::abs(p.x - f.minX()) <= 2 && (!shared || p.x >= f.minX()) && shown.minY() <= p.y &&
               p.y <= shown.maxY();
    case BarEdge::right:
        return std::abs(p.x - f.maxX()) <= 2 && (!shared || p.x < f.maxX()) && shown.minY() <= p.y &&
               p.y <= shown.maxY();
    }
    return false;
}

} // namespace BarHideLayout
