#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Engine/Rules/OpenAppDragSession.h"
#include "Engine/Rules/OpenAppDropAction.h"

/// What releasing a dragged open app means; the bar panel carries it out through its hooks.
namespace OpenAppDropPlanner {

/// `openIDs`: the bundle identifiers of the open apps as shown when the drag began (none for an app
/// without one); `dragged`: the dragged app's index there. Pinning needs both `allowsPinning` (the bar
/// offers pinning by drag) and `canPin` (this app may be pinned) and a non-empty bundle identifier. A
/// reorder lists the identifiers in the new order, without absent or empty ones and without repeats.
OpenAppDropAction plan(const OpenAppDragSession::Outcome& outcome,
                       const std::vector<std::optional<std::string>>& openIDs, int dragged,
                       bool allowsPinning, bool canPin);

} // namespace OpenAppDropPlanner
