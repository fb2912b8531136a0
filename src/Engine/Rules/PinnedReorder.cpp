/*
 * Finds the insertion position of a drop by measuring its distance along the bar and counting the
 * slot centres passed.
 */
#include "Engine/Rules/PinnedReorder.h"

#include "Engine/Rules/BarLayout.h"

namespace PinnedReorder {

int dropInsertIndex(Point point, Size barSize, bool vertical, double iconSize, int /*iconCount*/,
                    int pinnedCount, int /*tail*/) {
    if (pinnedCount <= 0) return 0;
    // A vertical bar's slots run down from the top while y grows upward, hence the subtraction.
    const double pos = vertical ? barSize.height - point.y : point.x;
    if (!(pos >= BarLayout::padding)) return 0; // also a position that is not a number
    const double pitch = iconSize + BarLayout::spacing;
    if (pos > BarLayout::padding + (pinnedCount - 1) * pitch + iconSize) return pinnedCount;
    int before = 0;
    for (int i = 0; i < pinnedCount; ++i)
        if (BarLayout::padding + i * pitch + iconSize / 2 < pos) ++before;
    return before;
}

} // namespace PinnedReorder
