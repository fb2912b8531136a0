#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Model/RecentAppEntry.h"

/// Recording launches into the recent-apps list, choosing what the stack icon is drawn from, and
/// finding cache entries that no longer belong to a recent app.
namespace RecentAppsRules {

/// The list with every entry of the launch's bundle ID removed, the launch first, then at most `cap`.
std::vector<RecentAppEntry> recorded(const std::vector<RecentAppEntry>& list, const RecentAppEntry& launch,
                                     int cap);
/// The app's own path, which its name, icon and launch are read from, for the URL text an entry
/// keeps ("file:///Applications/Mail.app" gives "/Applications/Mail.app"); the text itself when it
/// is no file URL.
std::string bundlePath(const std::string& url);

/// The recent apps the stack icon draws: the whole list when it has fewer than four entries, else
/// its first three.
template <class Entry> std::vector<Entry> stackInputs(const std::vector<Entry>& list) {
    if (list.size() < 4) return list;
    return {list.begin(), list.begin() + 3};
}

struct Stale {
    std::vector<std::string> keys;
    std::vector<std::string> paths;
    bool operator==(const Stale&) const = default;
};
/// The keys of `cached` that `current` lacks (sorted), and the paths they map to that neither `current`
/// nor `keepingPaths` still uses (sorted, once each).
Stale staleEntries(const std::map<std::string, std::string>& cached,
                   const std::map<std::string, std::string>& current,
                   const std::set<std::string>& keepingPaths);

} // namespace RecentAppsRules
