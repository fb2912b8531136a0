#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Engine/Rules/DisplayAssignment.h"
#include "Model/DisplayInfo.h"
#include "Model/PinnedApp.h"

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

/// A running application as the pinned rules see it.
struct RunningApp {
    int32_t pid = 0;
    std::optional<std::string> url; // the bundle's path

    bool operator==(const RunningApp&) const = default;
};

/// A running application shown on a bar.
struct WindowApp {
    int32_t pid = 0;
    std::optional<std::string> bundleID;

    bool operator==(const WindowApp&) const = default;
};

/// One pinned app of a bar joined with its running state.
struct PinnedItem {
    std::string bundleID;
    std::string url; // the bundle's path: what to show the icon of and to launch
    std::optional<int32_t> pid;
    bool hasWindowsHere = false; // runs and has windows on this bar's display
    bool isHidden = false;       // runs, hidden, and keeps its icon on this bar

    bool operator==(const PinnedItem&) const = default;
};

/// The pinned apps that can be shown, in list order (the first entry of a bundle ID wins): located by
/// `resolve`, else by the running app's bundle; an app found neither way is left out. `running` maps a
/// bundle ID to its first running application; `resolve` is asked once per app that is not a repeat.
std::vector<PinnedItem>
pinnedItems(const std::vector<PinnedApp>& pinned, const std::unordered_map<std::string, RunningApp>& running,
            const std::unordered_set<int32_t>& windowPIDsHere, const std::unordered_set<int32_t>& hiddenHere,
            const std::function<std::optional<std::string>(const PinnedApp&)>& resolve);

/// `apps` without those a pinned item stands for, so that no app shows twice; apps without a bundle ID stay.
std::vector<WindowApp> windowApps(const std::vector<WindowApp>& apps,
                                  const std::vector<PinnedItem>& excludingPinned);

} // namespace BarPlanner
