/*
 * Works out the geometry and the preview of dragging an open app, as pure functions of the counts
 * and the target.
 */
#include "Engine/Rules/OpenAppDrag.h"

#include <algorithm>
#include <numeric>

#include "Engine/Rules/BarLayout.h"
#include "Engine/Rules/PinnedReorder.h"

namespace OpenAppDrag {

double boundary(double iconSize, int pinnedCount, int tail, int openCount) {
    const int pinned = std::max(pinnedCount, 1);
    const int separators = (openCount > 0 || tail > 0) ? 1 : 0;
    const double separatorGap = BarLayout::spacing + BarLayout::separatorExtra;
    // Each pinned slot counts with its trailing spacing, so stepping back half the gap lands in
    // its middle when a separator follows, and closer to the last icon when none does.
    return BarLayout::padding + pinned * (iconSize + BarLayout::spacing) +
           BarLayout::separatorExtra * separators - separatorGap / 2;
}

Shown shown(int openCount, int pinnedCount, int dragged, const std::optional<Target>& target) {
    std::vector<int> identity(static_cast<std::size_t>(std::max(openCount, 0)));
    std::iota(identity.begin(), identity.end(), 0);
    const bool nothingPinned = pinnedCount == 0;
    if (!target) return {identity, std::nullopt, nothingPinned};
    if (target->kind == Target::Kind::pinned) {
        // The dragged app leaves the open order because its placeholder stands among the pinned
        // slots: dragging 1 of 3 leaves 0, 2.
        std::erase(identity, dragged);
        return {identity, std::min(std::max(pinnedCount, 0), std::max(target->index, 0)), false};
    }
    // A valid `dragged` implies at least one open app, so the upper clamp is never negative.
    if (dragged >= 0 && dragged < openCount)
        identity =
            PinnedReorder::moving(identity, dragged, std::min(std::max(target->index, 0), openCount - 1));
    return {identity, std::nullopt, nothingPinned};
}

} // namespace OpenAppDrag
