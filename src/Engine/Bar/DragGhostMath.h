#pragma once
#include <optional>
#include <vector>

#include "Base/Geometry.h"

namespace DragGhostMath {
/// The first screen that contains the point, else the first screen; none without screens.
std::optional<Rect> screen(Point containing, const std::vector<Rect>& screens);

/// Where the ghost's label box stands: 8 pt right of the icon, or left of it when it would leave the
/// screen, centred on the icon's height, clamped into the screen (its left edge when too narrow).
/// Without a screen the box is unconstrained.
Rect labelFrame(Point center, double iconSize, double labelWidth, const std::vector<Rect>& screens);
} // namespace DragGhostMath
