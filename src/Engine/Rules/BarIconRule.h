#pragma once
#include <cstdint>
#include <vector>

#include "Model/MinimizedWindowInfo.h"
#include "Model/WindowInfo.h"

namespace BarIconRule {
/// Owners of the windows on the display, visible or minimized, each once, ascending.
std::vector<int32_t> windowPIDs(const std::vector<WindowInfo>& visible,
                                const std::vector<MinimizedWindowInfo>& minimized, uint32_t displayID);
/// Owners of the visible windows on the display, each once, ascending.
std::vector<int32_t> visiblePIDs(const std::vector<WindowInfo>& visible, uint32_t displayID);
} // namespace BarIconRule
