#pragma once
#include <algorithm>
#include <vector>

#include "Base/Geometry.h"

/// Reordering the pinned slots of a bar and placing drops among them.
namespace PinnedReorder {

/// `list` with the element at `from` moved to `to` (clamped to the shortened list, so a large `to`
/// puts it last); unchanged when `from` is not an index of the list.
template <class T> std::vector<T> moving(const std::vector<T>& list, int from, int to) {
    if (from < 0 || static_cast<std::size_t>(from) >= list.size()) return list;
    std::vector<T> result = list;
    T element = std::move(result[static_cast<std::size_t>(from)]);
    result.erase(result.begin() + from);
    const int at = std::clamp(to, 0, static_cast<int>(result.size()));
    result.insert(result.begin() + at, std::move(element));
    return result;
}

/// The insertion position, 0 to `pinnedCount`, among the pinned slots for a drop at `point` (bar
/// coordinates, origin bottom-left, y up): the number of pinned slot centres strictly before it; 0 in
/// the starting padding, `pinnedCount` past the last pinned icon. Of `barSize` only the height is read,
/// and only when vertical; `iconCount` and `tail` take no part.
int dropInsertIndex(Point point, Size barSize, bool vertical, double iconSize, int iconCount, int pinnedCount,
                    int tail);

} // namespace PinnedReorder
