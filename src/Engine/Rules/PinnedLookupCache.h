#pragma once
#include <optional>
#include <string>
#include <unordered_map>

/// Where each pinned bundle identifier was found, a miss included, so that a bar update asks the
/// workspace at most once per app. The owner empties it on every app launch and pinned-list change.
struct PinnedLookupCache {
    /// Bundle id → the app's bundle path; an absent value records that nothing was found.
    std::unordered_map<std::string, std::optional<std::string>> results;
    /// Lookups made, for the tests and the benchmark.
    int lookupCount = 0;

    /// The cached answer, else `lookup`'s, which is kept.
    template <typename Lookup>
    std::optional<std::string> resolve(const std::string& bundleID, Lookup&& lookup) {
        if (auto it = results.find(bundleID); it != results.end()) return it->second;
        ++lookupCount;
        auto found = lookup(bundleID);
        results.emplace(bundleID, found);
        return found;
    }
};
