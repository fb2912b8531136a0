/*
 * Compares each screen's full frame with its visible frame on the Dock's edge and picks the screen
 * with the largest positive gap.
 */
#include "Engine/Sensing/DockDisplayDetector.h"

#include <optional>

namespace DockDisplayDetector {

double reservedInset(const ScreenGeometry& s, const std::string& orientation) {
    if (orientation == "left") return s.visibleFrame.minX() - s.frame.minX();
    if (orientation == "right") return s.frame.maxX() - s.visibleFrame.maxX();
    // The bottom edge is `minY` because y grows upward in these frames.
    return s.visibleFrame.minY() - s.frame.minY();
}

std::pair<uint32_t, DockDetectionMethod> detect(const std::vector<ScreenGeometry>& screens,
                                                const std::string& orientation, uint32_t mainDisplayID) {
    std::optional<std::pair<uint32_t, double>> best;
    for (const auto& s : screens) {
        const double inset = reservedInset(s, orientation);
        if (!(inset > 0)) continue;
        // Equal insets go to the lower display ID, so the answer does not depend on screen order:
        // with 70 on displays 2 and 5, display 2 wins.
        if (!best || inset > best->second || (inset == best->second && s.displayID < best->first))
            best = std::pair{s.displayID, inset};
    }
    if (best) return {best->first, DockDetectionMethod::foundByReservedSpace};
    return {mainDisplayID, DockDetectionMethod::fallbackMainDisplay};
}

} // namespace DockDisplayDetector
