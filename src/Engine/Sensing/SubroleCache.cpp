#include "Engine/Sensing/SubroleCache.h"

namespace {

template <class Map> void forgetIn(Map& map, const std::vector<uint32_t>& ids) {
    if (map.empty()) return;
    for (uint32_t id : ids)
        map.erase(id);
    // A map keeps its buckets when emptied: after thousands of windows went, they are given back.
    if (map.bucket_count() > 8 * (map.size() + 64)) map.rehash(0);
}

} // namespace

void SubroleCache::forget(const std::vector<uint32_t>& ids) {
    forgetIn(known, ids);
    forgetIn(unknownSince, ids);
}
