/*
 * Works out how much of a monitor is left beside windows that reserve room at the screen edges.
 * `read` turns raw property values into a strut, `visibleFrame` cuts the monitor by the struts of
 * the windows on it, and `leavingAtLeast` gives room back where too little remains. Widths count
 * from the edges of the whole screen, not of the monitor, and no state is held between calls.
 */
#include "Platform/X11/StrutRules.h"

#include <algorithm>

namespace Platform::X11::StrutRules {

// A partial value of fewer than 12 numbers is passed over for the plain one, which names no
// stretches.
std::optional<Strut> read(const std::optional<std::vector<uint32_t>>& partial,
                          const std::optional<std::vector<uint32_t>>& plain) {
    Strut s;
    if (partial && partial->size() >= 12) {
        const auto& v = *partial;
        s.spans = std::array<Strut::Span, 4>{};
        // After the four widths come pairs of first and last: edge 2 takes its width from v[2] and
        // its stretch from v[8] and v[9].
        for (size_t e = 0; e < 4; ++e) {
            s.widths[e] = v[e];
            (*s.spans)[e] = Strut::Span{v[4 + 2 * e], v[5 + 2 * e]};
        }
    } else if (plain && plain->size() >= 4) {
        std::copy_n(plain->begin(), 4, s.widths.begin());
    } else {
        return std::nullopt;
    }
    if (std::all_of(s.widths.begin(), s.widths.end(), [](uint32_t w) { return w == 0; })) return std::nullopt;
    return s;
}

namespace {

/// The band an edge's room takes in root coordinates; empty for a stretch that holds no pixel.
Rect band(const Strut& s, Strut::Edge e, const Size& screen) {
    const double width = s.widths[e];
    // Along the edge: the stretch kept, else the whole edge.
    const bool across = e == Strut::left || e == Strut::right;
    double from = 0, to = across ? screen.height : screen.width;
    if (s.spans) {
        const Strut::Span span = (*s.spans)[e];
        if (span.last < span.first) return Rect{};
        from = span.first;
        // `last` is itself inside the stretch: 0 to 1919 is 1920 long. Converting before adding
        // keeps the largest integer from wrapping to 0.
        to = double(span.last) + 1;
    }
    switch (e) {
    case Strut::left:
        return Rect{0, from, width, to - from};
    case Strut::right:
        return Rect{screen.width - width, from, width, to - from};
    case Strut::top:
        return Rect{from, 0, to - from, width};
    case Strut::bottom:
        break;
    }
    return Rect{from, screen.height - width, to - from, width};
}

} // namespace

// Struts at one edge overlap instead of adding up: top widths of 30 and 50 leave the frame
// starting at 50. On a monitor spanning 1920 to 3840 of a screen 3840 wide, a right width of 40
// moves the right side to 3800.
Rect visibleFrame(const Rect& monitor, const Size& screen, const std::vector<StrutWindow>& windows) {
    double minX = monitor.minX(), maxX = monitor.maxX(), minY = monitor.minY(), maxY = monitor.maxY();
    for (const auto& w : windows) {
        // A window keeps room on the monitors it stands on, whatever stretch it names.
        if (!w.frame.intersects(monitor)) continue;
        for (const Strut::Edge e : {Strut::left, Strut::right, Strut::top, Strut::bottom}) {
            if (w.strut.widths[e] == 0 || !band(w.strut, e, screen).intersects(monitor)) continue;
            const double width = w.strut.widths[e];
            double x0 = minX, x1 = maxX, y0 = minY, y1 = maxY;
            if (e == Strut::left) x0 = std::max(x0, width);
            if (e == Strut::right) x1 = std::min(x1, screen.width - width);
            if (e == Strut::top) y0 = std::max(y0, width);
            if (e == Strut::bottom) y1 = std::min(y1, screen.height - width);
            // A strut that would leave nothing is dropped whole. The new sides are tried in copies
            // first, so what earlier struts left still stands.
            if (x1 <= x0 || y1 <= y0) continue;
            minX = x0, maxX = x1, minY = y0, maxY = y1;
        }
    }
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

// Each axis is judged alone. With `least` 300, a visible width of 100 on a 1920 monitor becomes
// the work area's part of that monitor if this is at least 300 wide, else the full 1920; the
// height may stay as it was.
Rect leavingAtLeast(const Rect& visible, const Rect& monitor, const std::optional<Rect>& workarea,
                    double least) {
    const Rect area = workarea ? monitor.intersected(*workarea) : Rect{};
    Rect out = visible;
    if (out.width < least && out.width < monitor.width) {
        const bool areaWill = !area.isEmpty() && area.width >= least;
        out.x = areaWill ? area.x : monitor.x;
        out.width = areaWill ? area.width : monitor.width;
    }
    if (out.height < least && out.height < monitor.height) {
        const bool areaWill = !area.isEmpty() && area.height >= least;
        out.y = areaWill ? area.y : monitor.y;
        out.height = areaWill ? area.height : monitor.height;
    }
    return out;
}

} // namespace Platform::X11::StrutRules
