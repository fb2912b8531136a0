#include "Engine/Rules/BarIconRule.h"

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

} // namespace BarIconRule
