#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <unordered_map>
#include <vector>

#include "Model/WindowInfo.h"

/// Notices windows that left the on-screen list, so that each one's app is asked only once whether
/// the window was minimized.
struct VanishedWindowTracker {
    static constexpr size_t maxHandled = 500;

    std::unordered_map<uint32_t, int32_t> handled; // window id -> owner already asked for

    /// Owners to ask, from windows of `previous` missing in `current` whose app still runs. None after a
    /// Space change: the windows of the Space left behind vanish without being minimized.
    std::set<int32_t> owners(const std::vector<WindowInfo>& previous, const std::vector<WindowInfo>& current,
                             const std::function<bool(int32_t)>& isRunning, bool spaceChanged);
    void confirmMinimized(const std::vector<uint32_t>& ids);
    void prune(const std::function<bool(int32_t)>& isRunning);
};
