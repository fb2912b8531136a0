#pragma once
#include <cstdint>
#include <vector>

#include "Model/MinimizedWindowInfo.h"
#include "Model/WindowInfo.h"

namespace BarIconRule {
/// The owners of the visible windows on the display, in list order, then the owners of the minimized
/// windows there, in list order: one entry per window, so an app with three windows here comes three
/// times. Callers that want each app once make their set from it.
std::vector<int32_t> windowPIDs(const std::vector<WindowInfo>& visible,
                                const std::vector<MinimizedWindowInfo>& minimized, uint32_t displayID);
/// Each process id of `pids` once, ascending: the set the callers of `windowPIDs` make of its list.
std::vector<int32_t> eachOnce(std::vector<int32_t> pids);
} // namespace BarIconRule
