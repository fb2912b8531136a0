#pragma once
#include <array>
#include <vector>

#include "Base/Image.h"

/// The picture of the recent-apps stack item: the first three apps' icons fanned out, the first on top.
namespace RecentStackIcon {

/// One layer of the fan, front first; offsets are fractions of the 256-pixel canvas, rotation in
/// degrees, counter-clockwise with y up.
struct Fan {
    double scale, dx, dy, rotation;
};
inline constexpr std::array<Fan, 3> fans{{{1.0, 0, 0, 0}, {0.86, 0.07, 0.1, -8}, {0.72, -0.07, 0.19, 9}}};

/// 128 × 128 points backed by 256 × 256 pixels.
Platform::ImageRef makeImage(const std::vector<Platform::ImageRef>& icons);

} // namespace RecentStackIcon
