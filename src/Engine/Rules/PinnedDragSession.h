#pragma once
#include <optional>

#include "Base/Geometry.h"

/// One drag of a pinned icon, held by the bar panel from the press to the release or cancellation.
struct PinnedDragSession {
    int from = 0;              // the dragged unit's index among the pinned slots at the press
    Point startPoint;          // screen point of the press
    bool started = false;      // moved far enough to be a drag; until then a release is a click
    std::optional<int> target; // where the unit would be inserted now; none while off the bar

    /// A new session: not started, aiming at its own place.
    static PinnedDragSession begin(int from, Point startPoint) { return {from, startPoint, false, from}; }

    bool operator==(const PinnedDragSession&) const = default;
};
