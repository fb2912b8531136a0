/*
 * Computes a whole pixel side: 18 points at 1.25 give 22.5, hence 23.
 */
#include "Engine/Icons/IconImage.h"

#include <cmath>

namespace IconImage {

int64_t pixelSide(double pointSize, double scale) {
    const int64_t pixels = std::llround(pointSize * scale);
    return pixels < 2 ? 1 : pixels;
}

} // namespace IconImage
