#include "Settings/SettingRanges.h"

#include <algorithm>
#include <cmath>

double IconSizeRange::snap(double value) {
    if (!std::isfinite(value)) return fallback;
    const double clamped = std::clamp(value, smallest, largest);
    return std::min(smallest + step * std::round((clamped - smallest) / step), largest);
}

int RecentAppCountRange::clamp(double value) {
    if (!std::isfinite(value)) return fallback;
    // Clamped while still a double, so a huge value never overflows the conversion.
    return static_cast<int>(std::clamp(std::trunc(value), double(fewest), double(most)));
}
