#include "Engine/Sensing/SnapshotChange.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace SnapshotChange {

namespace {

// The places of a list's items in the order of their window ids, equal ids in list order. The id
// and the place are sorted as one number: a look sorts thousands of plain numbers, not records.
template <class Item> std::vector<size_t> byID(const std::vector<Item>& items) {
    std::vector<uint64_t> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys.push_back(uint64_t{items[i].windowID} << 32 | i);
    std::sort(keys.begin(), keys.end());
    std::vector<size_t> order;
    order.reserve(keys.size());
    for (uint64_t k : keys)
        order.push_back(static_cast<size_t>(k & 0xffffffffu));
    return order;
}

} // namespace

Relevant relevant(const WindowSnapshot& s) {
    Relevant r;
    r.displays = s.displays;
    r.windows.reserve(s.windows.size());
    for (size_t i : byID(s.windows)) {
        const WindowInfo& w = s.windows[i];
        r.windows.push_back({w.windowID, w.ownerPID, w.displayID, w.frame});
    }
    r.minimized.reserve(s.minimizedWindows.size());
    for (size_t i : byID(s.minimizedWindows)) {
        const MinimizedWindowInfo& m = s.minimizedWindows[i];
        r.minimized.push_back({m.windowID, m.ownerPID, m.displayID});
    }
    return r;
}

} // namespace SnapshotChange
