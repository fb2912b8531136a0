#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// One folder item of the bars: its path, and a bookmark made when it was added so that it is found
/// again after it was moved or renamed.
struct BarFolder {
    std::string path;
    std::optional<std::vector<std::uint8_t>> bookmark;

    bool operator==(const BarFolder&) const = default;
};
