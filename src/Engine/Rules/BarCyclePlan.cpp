/*
 * Works out which apps belong on each display's bar and which single step its bars need, changing
 * nothing itself. For each display the current desktop gives a key, the key selects the apps
 * remembered for that bar, and the owners of the windows there are added. The choice of step is
 * independent of those plans and looks only at the state of the bars.
 */
#include "Engine/Rules/BarCyclePlan.h"

#include "Engine/Rules/BarIconRule.h"

namespace BarCyclePlan {

std::optional<BarKey> keyOf(uint32_t displayID,
                            const std::unordered_map<uint32_t, DisplayDesktops>& desktops) {
    auto it = desktops.find(displayID);
    if (it == desktops.end() || !it->second.current) return std::nullopt;
    if (it->second.current->type != DesktopRow::ordinaryType) return std::nullopt;
    return BarKey{it->second.displayUUID, it->second.current->desktopID};
}

std::unordered_set<int32_t> pidsKeptOn(const KeptBars& kept, const std::optional<BarKey>& key) {
    std::unordered_set<int32_t> pids;
    if (!key) return pids;
    for (const auto& [pid, bars] : kept)
        if (bars.contains(*key)) pids.insert(pid);
    return pids;
}

std::vector<DisplayPlan> plan(const std::vector<uint32_t>& wanted,
                              const std::unordered_map<uint32_t, DisplayDesktops>& desktops,
                              const WindowSnapshot& snapshot, const KeptBars& fullScreenKept,
                              const KeptBars& hiddenKept) {
    std::vector<DisplayPlan> plans;
    plans.reserve(wanted.size());
    for (const uint32_t id : wanted) {
        DisplayPlan p;
        p.displayID = id;
        p.key = keyOf(id, desktops);
        // Needs `p.key` from the line above; without a key both kept sets stay empty and only
        // window owners remain.
        p.fullScreen = pidsKeptOn(fullScreenKept, p.key);
        const auto pids =
            BarIconRule::eachOnce(BarIconRule::windowPIDs(snapshot.windows, snapshot.minimizedWindows, id));
        p.windowPIDs.insert(pids.begin(), pids.end());
        // Full-screen apps end up in both sets, while hidden ones stay out of `windowPIDs`.
        p.windowPIDs.insert(p.fullScreen.begin(), p.fullScreen.end());
        p.hidden = pidsKeptOn(hiddenKept, p.key);
        plans.push_back(std::move(p));
    }
    return plans;
}

BarStep barStep(const std::vector<BarPlanner::BarState>& bars, bool allBarsHidden,
                const std::function<std::optional<int64_t>()>& spaceType) {
    if (allBarsHidden) return {};
    // The first match wins: with only bars 1 and 2 on the active desktop, bar 1 is updated.
    // `spaceType` must be callable whenever none matches.
    for (std::size_t i = 0; i < bars.size(); ++i)
        if (bars[i].onActiveSpace) return {BarStep::Kind::update, i};
    if (BarPlanner::shouldCreateBar(bars, spaceType())) return {BarStep::Kind::create, 0};
    return {};
}

} // namespace BarCyclePlan
