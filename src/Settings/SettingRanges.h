#pragma once

/// The icon sizes a bar offers: 32 to 64 points in steps of 4. The sliders, the stored setting
/// and its reading all use these, so a size one of them accepts the others show the same.
struct IconSizeRange {
    static constexpr double smallest = 32, largest = 64, step = 4, fallback = 48;
    /// The nearest offered size (halves away from zero); a value that is not finite gives the fallback.
    static double snap(double value);
};

/// How many recent apps a bar lists: 3 to 15, 8 unless chosen.
struct RecentAppCountRange {
    static constexpr int fewest = 3, most = 15, step = 1, fallback = 8;
    /// Cut to a whole count inside the range; a value that is not finite gives the fallback.
    static int clamp(double value);
};
