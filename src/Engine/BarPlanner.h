#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "Engine/DisplayAssignment.h"
#include "Model/DisplayInfo.h"

/// Which bars exist: one per display that should show bars, one per ordinary desktop shown there.
namespace BarPlanner {

/// One existing bar of a display, as the duplicate rules see it.
struct BarState {
    int seq = 0;                // creation order; later bars have larger numbers
    bool onActiveSpace = false; // its panel stands on the Space the display shows now

    bool operator==(const BarState&) const = default;
};

/// Every display in order, less the Dock's display when bars are not shown there.
std::vector<uint32_t> displaysNeedingBars(const std::vector<DisplayInfo>& displays, bool showOnDockDisplay);

/// Seqs of the newer bars on the active Space, ascending; the oldest one there stays.
std::vector<int> barsToClose(const std::vector<BarState>& bars);

/// True when no bar stands on the active Space and that Space is an ordinary desktop (or of unknown type).
bool shouldCreateBar(const std::vector<BarState>& bars, std::optional<int64_t> spaceType);

} // namespace BarPlanner
