/*
 * Compares the bars of successive looks by pid to find the apps that are now off every bar.
 */
#include "Engine/Sensing/FullScreenMemory.h"

namespace {

bool offEveryBar(const FullScreenMemory::BarsByPID& barsNow, int32_t pid) {
    auto it = barsNow.find(pid);
    return it == barsNow.end() || it->second.empty();
}

} // namespace

std::vector<int32_t> FullScreenMemory::look(const BarsByPID& barsNow, bool recheckKept) {
    for (const auto& [pid, bars] : barsNow)
        if (!bars.empty()) kept.erase(pid);
    pending.clear();
    std::vector<int32_t> candidates;
    // `previous` still holds the last look here, so it has to be read before it is refilled below.
    for (const auto& [pid, bars] : previous) {
        if (!offEveryBar(barsNow, pid)) continue;
        pending[pid] = bars;
        candidates.push_back(pid);
    }
    if (recheckKept) {
        for (const auto& [pid, bars] : kept) {
            // Skipping a pid already pending answers it once and leaves its bars alone.
            if (!offEveryBar(barsNow, pid) || pending.contains(pid)) continue;
            pending[pid] = bars;
            candidates.push_back(pid);
        }
    }
    previous.clear();
    for (const auto& [pid, bars] : barsNow)
        if (!bars.empty()) previous.emplace(pid, bars);
    return candidates;
}
