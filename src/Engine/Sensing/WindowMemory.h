#pragma once
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Model/WindowInfo.h"

/// Remembers where and in which look each window was last on screen, and from that gives minimized
/// windows an order: the number of the last look in which they were still visible.
struct WindowMemory {
    struct Seen {
        uint32_t display = 0;
        int64_t tick = 0;
        bool operator==(const Seen&) const = default;
    };

    std::unordered_map<uint32_t, Seen> seen;
    std::unordered_map<uint32_t, int64_t> minimizedOrder;
    int64_t tick = 0; // looks observed so far

    /// One look's on-screen windows. A window on screen again loses its minimized order.
    void observeVisible(const std::vector<WindowInfo>& windows);
    /// Windows found minimized; those already ordered keep their order, those never seen get none.
    void observeMinimized(const std::vector<uint32_t>& ids);
    void prune(const std::unordered_set<uint32_t>& keeping);
};
