#include "Engine/Rules/BarIconRule.h"

#include <algorithm>

namespace BarIconRule {
namespace {

// An app's windows mostly come one after another, and most lists hold a few apps: one entry per run
// of the same owner keeps the list to sort about as short as the apps, not the windows.
template <typename Window>
void addOwners(const std::vector<Window>& windows, uint32_t displayID, std::vector<int32_t>& pids) {
    bool any = false;
    int32_t last = 0;
    for (const auto& w : windows) {
        if (w.displayID != displayID || (any && w.ownerPID == last)) continue;
        pids.push_back(w.ownerPID);
        last = w.ownerPID;
        any = true;
    }
}

void sortUnique(std::vector<int32_t>& pids) {
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
}

} // namespace

std::vector<int32_t> windowPIDs(const std::vector<WindowInfo>& visible,
                                const std::vector<MinimizedWindowInfo>& minimized, uint32_t displayID) {
    std::vector<int32_t> pids;
    addOwners(visible, displayID, pids);
    addOwners(minimized, displayID, pids);
    sortUnique(pids);
    return pids;
}

std::vector<int32_t> visiblePIDs(const std::vector<WindowInfo>& visible, uint32_t displayID) {
    std::vector<int32_t> pids;
    addOwners(visible, displayID, pids);
    sortUnique(pids);
    return pids;
}

} // namespace BarIconRule
