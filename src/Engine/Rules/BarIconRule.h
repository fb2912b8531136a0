#pragma once
#include <cstdint>
#include <vector>

#include "Model/MinimizedWindowInfo.h"
#include "Model/WindowInfo.h"

namespace BarIconRule {
/// Owners of the visible windows on the display, then of the minimized ones there, in list order.
/// Duplicates are kept.
std::vector<int32_t> windowPIDs(const std::vector<WindowInfo>& visible,
                                const std::vector<MinimizedWindowInfo>& minimized, uint32_t displayID);
} // namespace BarIconRule
