#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Sensing/AXWindowDescriptor.h"
#include "Engine/Sensing/CGWindowDescriptor.h"

/// Pairs Accessibility window elements with window-server windows by frame and title, for elements
/// that cannot be identified by window id.
namespace AXFallbackMatcher {

/// Frames match when x, y, width and height each differ by at most this many points.
inline constexpr double tolerance = 1.0;

/// The index of the one candidate that matches `frame` (and, among several close ones, `title`).
std::optional<std::size_t> match(const Rect& frame, const std::optional<std::string>& title,
                                 const std::vector<AXWindowDescriptor>& candidates);

/// Greedy assignment in window order; each candidate serves at most one window.
std::unordered_map<uint32_t, std::size_t> assign(const std::vector<CGWindowDescriptor>& windows,
                                                 const std::vector<AXWindowDescriptor>& candidates);

} // namespace AXFallbackMatcher
