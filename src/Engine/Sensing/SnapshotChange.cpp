#include "Engine/Sensing/SnapshotChange.h"

#include <algorithm>

namespace SnapshotChange {

Relevant relevant(const WindowSnapshot& s) {
    Relevant r;
    r.displays = s.displays;
    r.windows.reserve(s.windows.size());
    for (const auto& w : s.windows)
        r.windows.push_back({w.windowID, w.ownerPID, w.displayID, w.frame});
    r.minimized.reserve(s.minimizedWindows.size());
    for (const auto& m : s.minimizedWindows)
        r.minimized.push_back({m.windowID, m.ownerPID, m.displayID});
    const auto byID = [](const auto& a, const auto& b) { return a.windowID < b.windowID; };
    std::stable_sort(r.windows.begin(), r.windows.end(), byID);
    std::stable_sort(r.minimized.begin(), r.minimized.end(), byID);
    return r;
}

} // namespace SnapshotChange
