/*
 * Keeps the recent apps list and finds cached entries that are no longer current, each function
 * building a new value from its arguments.
 */
#include "Engine/Rules/RecentAppsRules.h"

#include <QUrl>
#include <algorithm>

namespace RecentAppsRules {

std::string bundlePath(const std::string& url) {
    const QUrl u(QString::fromStdString(url));
    // Text that is not a file URL, such as a plain path, comes back as given.
    return u.isLocalFile() ? u.toLocalFile().toStdString() : url;
}

std::vector<RecentAppEntry> recorded(const std::vector<RecentAppEntry>& list, const RecentAppEntry& launch,
                                     int cap) {
    std::vector<RecentAppEntry> result{launch};
    for (const auto& entry : list)
        if (entry.bundleID != launch.bundleID) result.push_back(entry);
    // The launch stands first, so the cut takes entries from the end; a cap of zero or less
    // empties the list.
    result.resize(std::min(result.size(), static_cast<size_t>(std::max(cap, 0))));
    return result;
}

Stale staleEntries(const std::map<std::string, std::string>& cached,
                   const std::map<std::string, std::string>& current,
                   const std::set<std::string>& keepingPaths) {
    std::set<std::string> inUse = keepingPaths;
    for (const auto& [key, path] : current)
        inUse.insert(path);
    Stale stale;
    std::set<std::string> paths;
    for (const auto& [key, path] : cached) { // a std::map walks its keys in ascending order
        if (current.count(key)) continue;
        stale.keys.push_back(key);
        // The key is stale either way, but its path is listed only when no current entry or kept
        // path shares it.
        if (!inUse.count(path)) paths.insert(path);
    }
    stale.paths.assign(paths.begin(), paths.end());
    return stale;
}

} // namespace RecentAppsRules
