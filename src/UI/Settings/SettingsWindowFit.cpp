/*
 * Computes the window's next frame from its present one: the height is limited by the screen
 * first, then the result is pushed back inside the visible area.
 */
#include "UI/Settings/SettingsWindowFit.h"

#include <algorithm>
#include <cmath>

namespace SettingsWindowFit {

Rect frame(const Input& in) {
    const double top = in.frame.y + in.frame.height;
    if (!in.visible) {
        Rect r{in.frame.x, 0, width, in.chrome + in.fitHeight};
        r.y = top - r.height;
        return r;
    }
    const Rect& vis = *in.visible;
    // With a visible height of 1000 and chrome of 80, the cap is min(720 - 80, 908) = 640. At a
    // visible height of 300 it is 160, which the next line raises to 200.
    const double cap = std::min(std::min(0.8 * vis.height, 720.0) - in.chrome, vis.height - in.chrome - 12);
    const double limit = cap <= 200 ? 200 : cap;
    const double content = std::min(in.fitHeight, limit);
    Rect r{in.frame.x, 0, width, in.chrome + content};
    r.y = top - r.height;
    // The top wins over the bottom and the left over the right; the size never changes here.
    if (r.y < vis.y) r.y = vis.y;
    if (r.y + r.height > vis.y + vis.height) r.y = vis.y + vis.height - r.height;
    if (r.x + r.width > vis.x + vis.width) r.x = vis.x + vis.width - r.width;
    if (r.x < vis.x) r.x = vis.x;
    return r;
}

bool differs(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) > 0.5 || std::abs(a.y - b.y) > 0.5 || std::abs(a.width - b.width) > 0.5 ||
           std::abs(a.height - b.height) > 0.5;
}

} // namespace SettingsWindowFit
