#include "Engine/Sensing/SnapshotChange.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace SnapshotChange {

namespace {

// The list's items in the order of their window ids, equal ids in list order, each given to `add`.
// The id and the place are sorted as one number: a look sorts thousands of plain numbers, not records.
template <class Item, class Add> void inIDOrder(const std::vector<Item>& items, Add add) {
    std::vector<uint64_t> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys.push_back(uint64_t{items[i].windowID} << 32 | i);
    std::sort(keys.begin(), keys.end());
    for (uint64_t k : keys)
        add(items[static_cast<size_t>(k & 0xffffffffu)]);
}

} // namespace

Relevant relevant(const WindowSnapshot& s) {
    Relevant r;
    r.displays = s.displays;
    r.windows.reserve(s.windows.size());
    inIDOrder(s.windows, [&](const WindowInfo& w) {
        r.windows.push_back({w.windowID, w.ownerPID, w.displayID, w.frame});
    });
    r.minimized.reserve(s.minimizedWindows.size());
    inIDOrder(s.minimizedWindows, [&](const MinimizedWindowInfo& m) {
        r.minimized.push_back({m.windowID, m.ownerPID, m.displayID});
    });
    return r;
}

} // namespace SnapshotChange
