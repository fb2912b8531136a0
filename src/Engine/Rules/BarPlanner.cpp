/*
 * Picks the displays that get bars, the surplus bars to close and whether one is missing, from the
 * passed state alone.
 */
#include "Engine/Rules/BarPlanner.h"

#include <algorithm>

namespace BarPlanner {

std::vector<uint32_t> displaysNeedingBars(const std::vector<DisplayInfo>& displays, bool showOnDockDisplay) {
    std::vector<uint32_t> ids;
    for (const auto& d : displays)
        if (showOnDockDisplay || !d.isDockDisplay) ids.push_back(d.displayID);
    return ids;
}

std::vector<int> barsToClose(const std::vector<BarState>& bars) {
    std::vector<int> active;
    for (const auto& b : bars)
        if (b.onActiveSpace) active.push_back(b.seq);
    if (active.size() < 2) return {};
    // Active seqs 7, 3, 5 sort to 3, 5, 7, so 5 and 7 are returned.
    std::stable_sort(active.begin(), active.end());
    return std::vector<int>(active.begin() + 1, active.end());
}

bool shouldCreateBar(const std::vector<BarState>& bars, std::optional<int64_t> spaceType) {
    if (std::any_of(bars.begin(), bars.end(), [](const BarState& b) { return b.onActiveSpace; }))
        return false;
    // An unknown type passes as an ordinary desktop, which is type 0.
    return !spaceType || *spaceType == 0;
}

} // namespace BarPlanner
