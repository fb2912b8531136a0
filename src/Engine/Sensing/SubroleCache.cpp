#include "Engine/Sensing/SubroleCache.h"

#include <algorithm>

namespace {

// Rebuilds a map only when it holds an id outside `ids`: on a quiet desktop nothing is touched.
template <class Map> void pruneMap(Map& map, const std::unordered_set<uint32_t>& ids) {
    const bool stale =
        std::any_of(map.begin(), map.end(), [&](const auto& e) { return !ids.contains(e.first); });
    if (!stale) return;
    Map kept;
    for (auto& [id, value] : map)
        if (ids.contains(id)) kept.emplace(id, std::move(value));
    map = std::move(kept);
}

} // namespace

void SubroleCache::prune(const std::unordered_set<uint32_t>& ids) {
    pruneMap(known, ids);
    pruneMap(unknownSince, ids);
}
