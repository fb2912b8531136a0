#include "Engine/Rules/DisplayAssignment.h"

#include <algorithm>

namespace DisplayAssignment {

std::optional<uint32_t> display(const Rect& frame, const std::vector<DisplayRect>& displays) {
    // Called for every window of every look: two passes over the displays, nothing allocated.
    double largest = 0;
    for (const auto& d : displays)
        largest = std::max(largest, frame.intersected(d.rect).area());
    if (!(largest > 0)) return std::nullopt;

    // Among the displays tied for the largest overlap, those holding the frame's centre come first;
    // of the chosen, the lowest id.
    const Point centre{frame.midX(), frame.midY()};
    std::optional<uint32_t> lowest, lowestHolding;
    for (const auto& d : displays) {
        if (frame.intersected(d.rect).area() != largest) continue;
        lowest = lowest ? std::min(*lowest, d.id) : d.id;
        if (d.rect.contains(centre)) lowestHolding = lowestHolding ? std::min(*lowestHolding, d.id) : d.id;
    }
    return lowestHolding ? lowestHolding : lowest;
}

} // namespace DisplayAssignment
