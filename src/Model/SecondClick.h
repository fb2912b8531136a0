#pragma once
#include <array>
#include <optional>
#include <string_view>

/// What a click does when the app is already in front with exactly the windows it would act on;
/// the raw values are the stored texts of "secondClick".
enum class SecondClick {
    sendBack, // bring back the app and window that were in front before the first click
    minimize,
    nothing,
};

inline constexpr std::array<SecondClick, 3> allSecondClicks{SecondClick::sendBack, SecondClick::minimize,
                                                            SecondClick::nothing};

inline std::string_view rawValue(SecondClick value) {
    switch (value) {
    case SecondClick::sendBack:
        return "sendBack";
    case SecondClick::minimize:
        return "minimize";
    case SecondClick::nothing:
        return "nothing";
    }
    return "sendBack";
}

/// The case with exactly this text, or nothing.
inline std::optional<SecondClick> secondClickFromRaw(std::string_view text) {
    for (SecondClick value : allSecondClicks)
        if (rawValue(value) == text) return value;
    return std::nullopt;
}
