#pragma once
#include <optional>
#include <vector>

/// While an open (running, unpinned) app is dragged along its bar: where the pinned area ends, and
/// what the bar shows for a landing place.
namespace OpenAppDrag {

/// Where a dragged open app would land.
struct Target {
    enum class Kind { pinned, open };
    Kind kind = Kind::open;
    int index = 0; // pinned: insert position among the pinned slots; open: position among the open apps

    static Target pinned(int at) { return {Kind::pinned, at}; }
    static Target open(int at) { return {Kind::open, at}; }
    bool operator==(const Target&) const = default;
};

/// What the bar shows for one target.
struct Shown {
    std::vector<int> openOrder;       // indexes into the open apps at the drag's start, in display order
    std::optional<int> pinnedInsert;  // where the dragged app's placeholder stands among the pinned slots
    bool showsPinnedDropSpot = false; // the empty pinned drop spot of a bar with nothing pinned
    bool operator==(const Shown&) const = default;
};

/// The distance from the bar's start at which the pinned area ends during the drag: the middle of the
/// 13 pt gap after the pinned slots (at least one: the drop spot of a bar with nothing pinned), or
/// 1.5 pt past the last pinned slot when nothing follows it.
double boundary(double iconSize, int pinnedCount, int tail, int openCount);

Shown shown(int openCount, int pinnedCount, int dragged, const std::optional<Target>& target);

} // namespace OpenAppDrag
