#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "Base/Geometry.h"

/// Which display a window counts on: the one holding the largest part of it.
namespace DisplayAssignment {

struct DisplayRect {
    uint32_t id = 0;
    Rect rect; // same global space as the window frames
};

/// None when the frame overlaps no display. Ties go to the tied display holding the frame's centre,
/// then to the smallest id.
std::optional<uint32_t> display(const Rect& frame, const std::vector<DisplayRect>& displays);

} // namespace DisplayAssignment
