#include "Engine/Rules/DisplayAssignment.h"

#include <algorithm>

namespace DisplayAssignment {

std::optional<uint32_t> display(const Rect& frame, const std::vector<DisplayRect>& displays) {
    std::vector<double> areas;
    areas.reserve(displays.size());
    double largest = 0;
    for (const auto& d : displays) {
        areas.push_back(frame.intersected(d.rect).area());
        largest = std::max(largest, areas.back());
    }
    if (!(largest > 0)) return std::nullopt;

    std::vector<const DisplayRect*> tied;
    for (size_t i = 0; i < displays.size(); ++i)
        if (areas[i] == largest) tied.push_back(&displays[i]);
    if (tied.size() == 1) return tied.front()->id;

    const Point centre{frame.midX(), frame.midY()};
    std::vector<const DisplayRect*> holding;
    for (const auto* d : tied)
        if (d->rect.contains(centre)) holding.push_back(d);
    const auto& chosen = holding.empty() ? tied : holding;
    uint32_t best = chosen.front()->id;
    for (const auto* d : chosen)
        best = std::min(best, d->id);
    return best;
}

} // namespace DisplayAssignment
