#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

/// What is known of on-screen windows' Accessibility subroles: the subrole read, or when the last
/// read failed. A window id is in at most one of the two maps after a look.
struct SubroleCache {
    std::unordered_map<uint32_t, std::string> known;
    std::unordered_map<uint32_t, double> unknownSince; // wall-clock seconds of the failed read

    /// Drops the entries of windows that left the screen.
    void forget(const std::vector<uint32_t>& ids);
};
