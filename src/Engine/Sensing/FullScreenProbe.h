#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "Platform/WindowServer.h"

/// Tells which apps own a window in a full-screen Space. Costly (the list of all windows and one
/// Space query per window of a candidate), so it asks nothing when no full-screen Space exists and
/// stops examining an app once it is found.
namespace FullScreenProbe {

std::unordered_set<int32_t> pidsWithFullScreenWindow(const Platform::WindowServer& ws,
                                                     const std::vector<int32_t>& pids);

} // namespace FullScreenProbe
