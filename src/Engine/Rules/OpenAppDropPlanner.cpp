/*
 * Decides what a released drag of an open app does: nothing, a pin or a new order. The outcome and
 * index are screened first, then the target's kind picks the branch. A reorder uses the same clamp
 * and move as the drag's preview, so the result matches what the bar showed.
 */
#include "Engine/Rules/OpenAppDropPlanner.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "Engine/Rules/PinnedReorder.h"

namespace OpenAppDropPlanner {

OpenAppDropAction plan(const OpenAppDragSession::Outcome& outcome,
                       const std::vector<std::optional<std::string>>& openIDs, int dragged,
                       bool allowsPinning, bool canPin) {
    const int count = static_cast<int>(openIDs.size());
    if (outcome.kind != OpenAppDragSession::Outcome::Kind::target || dragged < 0 || dragged >= count)
        return OpenAppDropAction::none();

    const OpenAppDrag::Target& target = outcome.target;
    if (target.kind == OpenAppDrag::Target::Kind::pinned) {
        const auto& id = openIDs[static_cast<std::size_t>(dragged)];
        if (!id || id->empty() || !allowsPinning || !canPin) return OpenAppDropAction::none();
        return OpenAppDropAction::pin(*id, target.index);
    }

    std::vector<int> identity(static_cast<std::size_t>(count));
    std::iota(identity.begin(), identity.end(), 0);
    const std::vector<int> order =
        PinnedReorder::moving(identity, dragged, std::min(std::max(target.index, 0), count - 1));
    // Landing on its own place changes nothing, so no reorder is reported.
    if (order == identity) return OpenAppDropAction::none();

    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (int i : order) {
        const auto& id = openIDs[static_cast<std::size_t>(i)];
        // The first of equal identifiers wins: a, b, a in the new order gives a, b.
        if (id && !id->empty() && seen.insert(*id).second) ids.push_back(*id);
    }
    return OpenAppDropAction::reorder(std::move(ids));
}

} // namespace OpenAppDropPlanner
