#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Engine/Rules/BarPlanner.h"
#include "Model/BarKey.h"
#include "Model/WindowSnapshot.h"

/// The first step of an update cycle: what each display's bar is made of, worked out from the look
/// and the memories of hidden and full-screen apps before any store or bar is touched.
namespace BarCyclePlan {

/// Bars on which an app keeps its icon although it has no window there.
using KeptBars = std::unordered_map<int32_t, std::unordered_set<BarKey>>;

struct DisplayPlan {
    uint32_t displayID = 0;
    /// None while the display shows no ordinary desktop (a full-screen Space, or none known).
    std::optional<BarKey> key;
    /// Apps with a window here, visible or minimized, and the full-screen apps kept here.
    std::unordered_set<int32_t> windowPIDs;
    /// Apps kept here while their window is in a full-screen Space.
    std::unordered_set<int32_t> fullScreen;
    /// Hidden apps kept here.
    std::unordered_set<int32_t> hidden;

    bool operator==(const DisplayPlan&) const = default;
};

/// The bar key of the desktop a display shows now; none unless it is an ordinary desktop.
std::optional<BarKey> keyOf(uint32_t displayID,
                            const std::unordered_map<uint32_t, DisplayDesktops>& desktops);

/// The apps kept on the bar `key`; none without a key.
std::unordered_set<int32_t> pidsKeptOn(const KeptBars& kept, const std::optional<BarKey>& key);

/// One plan per wanted display, in the order given.
std::vector<DisplayPlan> plan(const std::vector<uint32_t>& wanted,
                              const std::unordered_map<uint32_t, DisplayDesktops>& desktops,
                              const WindowSnapshot& snapshot, const KeptBars& fullScreenKept,
                              const KeptBars& hiddenKept);

/// What a cycle does with a display's bars once its surplus bars are closed.
struct BarStep {
    enum class Kind { none, update, create };
    Kind kind = Kind::none;
    /// The bar to update, an index into the display's bars.
    std::size_t index = 0;

    bool operator==(const BarStep&) const = default;
};

/// Updates the bar on the active desktop; without one, creates a bar when the desktop is ordinary
/// (`spaceType` is asked only then). While every bar is hidden nothing is touched.
BarStep barStep(const std::vector<BarPlanner::BarState>& bars, bool allBarsHidden,
                const std::function<std::optional<int64_t>()>& spaceType);

} // namespace BarCyclePlan
