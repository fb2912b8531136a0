#pragma once
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Model/BarKey.h"
#include "Platform/WindowServer.h"

/// The Space layout as the window server reports it: the desktops of each display, the Space each
/// display shows now, the full-screen Spaces and the Spaces of a window. Every call reads afresh;
/// a missing or malformed answer gives the empty result.
namespace SpaceInfo {

/// The Space a display shows now.
struct Current {
    int64_t spaceID = 0;
    int64_t type = 0;
    bool operator==(const Current&) const = default;
};

/// Desktops of the given displays; displays the window server does not describe are absent.
std::unordered_map<uint32_t, DisplayDesktops> desktops(const Platform::WindowServer& ws,
                                                       const std::vector<uint32_t>& displayIDs);
std::optional<Current> current(const Platform::WindowServer& ws, uint32_t displayID);
std::unordered_set<int64_t> fullScreenSpaceIDs(const Platform::WindowServer& ws);
std::vector<int64_t> spaceIDs(const Platform::WindowServer& ws, uint32_t windowID);

} // namespace SpaceInfo
