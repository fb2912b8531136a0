#pragma once
#include <array>
#include <optional>
#include <string_view>

/// How a bar hides; the raw values are the stored texts of "hidingMode".
enum class HidingMode { off, autoHide, hideWhenCovered };

inline constexpr std::array<HidingMode, 3> allHidingModes{HidingMode::off, HidingMode::autoHide,
                                                          HidingMode::hideWhenCovered};

inline std::string_view rawValue(HidingMode mode) {
    switch (mode) {
    case HidingMode::off:
        return "off";
    case HidingMode::autoHide:
        return "autoHide";
    case HidingMode::hideWhenCovered:
        return "hideWhenCovered";
    }
    return "off";
}

/// The case with exactly this text, or nothing.
inline std::optional<HidingMode> hidingModeFromRaw(std::string_view text) {
    for (HidingMode mode : allHidingModes)
        if (rawValue(mode) == text) return mode;
    return std::nullopt;
}
