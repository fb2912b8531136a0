#pragma once
#include <array>
#include <optional>
#include <string_view>

/// What a click does when the app has several windows on the bar's display; the raw values are
/// the stored texts of "multiWindowClick".
enum class MultiWindowClick {
    mostRecent, // the frontmost window on this display only
    allWindows, // all of its windows on this display
    nothing,    // nothing when there are two or more
};

inline constexpr std::array<MultiWindowClick, 3> allMultiWindowClicks{
    MultiWindowClick::mostRecent, MultiWindowClick::allWindows, MultiWindowClick::nothing};

inline std::string_view rawValue(MultiWindowClick value) {
    switch (value) {
    case MultiWindowClick::mostRecent:
        return "mostRecent";
    case MultiWindowClick::allWindows:
        return "allWindows";
    case MultiWindowClick::nothing:
        return "nothing";
    }
    return "mostRecent";
}

/// The case with exactly this text, or nothing.
inline std::optional<MultiWindowClick> multiWindowClickFromRaw(std::string_view text) {
    for (MultiWindowClick value : allMultiWindowClicks)
        if (rawValue(value) == text) return value;
    return std::nullopt;
}
