#include "Engine/Rules/BarIconRule.h"

#include <algorithm>

namespace BarIconRule {

std::vector<int32_t> windowPIDs(const std::vector<WindowInfo>& visible,
                                const std::vector<MinimizedWindowInfo>& minimized, uint32_t displayID) {
    std::vector<int32_t> pids;
    for (const auto& w : visible)
        if (w.displayID == displayID) pids.push_back(w.ownerPID);
    for (const auto& m : minimized)
        if (m.displayID == displayID) pids.push_back(m.ownerPID);
    return pids;
}

std::vector<int32_t> eachOnce(std::vector<int32_t> pids) {
    // An app's windows mostly come one after another: dropping the repeats of each run first leaves
    // about one entry per app to sort.
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    return pids;
}

} // namespace BarIconRule
