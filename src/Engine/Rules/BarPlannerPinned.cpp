/*
 * Splits a bar's apps between pinned slots and open-app icons. pinnedItems joins the pinned list
 * with the running state first; its result then goes to windowApps, which drops the apps already
 * shown there. A pinned app that could not be located has no item, so it can still appear as an
 * open app.
 */
#include "Engine/Rules/BarPlanner.h"

#include <set>

namespace BarPlanner {

std::vector<PinnedItem>
pinnedItems(const std::vector<PinnedApp>& pinned, const std::unordered_map<std::string, RunningApp>& running,
            const std::unordered_set<int32_t>& windowPIDsHere, const std::unordered_set<int32_t>& hiddenHere,
            const std::function<std::optional<std::string>(const PinnedApp&)>& resolve) {
    std::vector<PinnedItem> items;
    std::set<std::string> seen;
    for (const auto& app : pinned) {
        // Repeats are dropped before resolve is asked, even when the first entry turns out to have
        // no path.
        if (!seen.insert(app.bundleID).second) continue;
        const auto it = running.find(app.bundleID);
        const RunningApp* runningApp = it == running.end() ? nullptr : &it->second;

        // An empty path locates nothing.
        std::optional<std::string> url = resolve ? resolve(app) : std::nullopt;
        if (url && url->empty()) url.reset();
        if (!url && runningApp && runningApp->url && !runningApp->url->empty()) url = runningApp->url;
        if (!url) continue;

        PinnedItem item{app.bundleID, *url, std::nullopt, false, false};
        // Without a running app the pid stays empty and both flags false.
        if (runningApp) {
            item.pid = runningApp->pid;
            item.hasWindowsHere = windowPIDsHere.count(runningApp->pid) > 0;
            item.isHidden = hiddenHere.count(runningApp->pid) > 0;
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<WindowApp> windowApps(const std::vector<WindowApp>& apps,
                                  const std::vector<PinnedItem>& excludingPinned) {
    std::set<std::string> pinnedIDs;
    for (const auto& item : excludingPinned)
        pinnedIDs.insert(item.bundleID);
    std::vector<WindowApp> result;
    // A missing bundle ID can match no pinned item.
    for (const auto& app : apps)
        if (!app.bundleID || !pinnedIDs.count(*app.bundleID)) result.push_back(app);
    return result;
}

} // namespace BarPlanner
