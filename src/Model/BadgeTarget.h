#pragma once
#include <cstdint>
#include <optional>
#include <string>

/// An app on a bar whose badge is wanted.
struct BadgeTarget {
    int32_t pid = 0;
    std::optional<std::string> bundleURL; // file URL of the running app's bundle
    std::optional<std::string> bundleID;
    std::string name;

    bool operator==(const BadgeTarget&) const = default;
};
