#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

/// The operating mode the user chose; the raw values are the stored texts of "operatingMode".
enum class OperatingMode { strict, normal };

inline constexpr std::array<OperatingMode, 2> allOperatingModes = {OperatingMode::strict,
                                                                   OperatingMode::normal};

inline std::string_view rawValue(OperatingMode mode) {
    return mode == OperatingMode::strict ? "strict" : "normal";
}

/// "strict" and "normal" name their modes; anything else means no mode was chosen.
inline std::optional<OperatingMode> operatingModeFromRaw(std::string_view text) {
    if (text == "strict") return OperatingMode::strict;
    if (text == "normal") return OperatingMode::normal;
    return std::nullopt;
}
