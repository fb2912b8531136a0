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

    /// What is kept of a listed window between looks.
    struct Listed {
        uint32_t windowID = 0;
        int32_t ownerPID = 0;
    };
    static std::vector<Listed> listed(const std::vector<WindowInfo>& windows);

    /// Owners to ask, from windows of `previous` missing in `current` whose app still runs. None after a
    /// Space change: the windows of the Space left behind vanish without being minimized.
    std::set<int32_t> owners(const std::vector<Listed>& previous, const std::vector<uint32_t>& current,
                             const std::function<bool(int32_t)>& isRunning, bool spaceChanged);

    void confirmMinimized(const std::vector<uint32_t>& ids);
    void prune(const std::function<bool(int32_t)>& isRunning);

  private:
    /// Forgets the handled windows that are on screen again.
    void forgetBackOnScreen(const std::vector<Listed>& previous, const std::vector<uint32_t>& onScreen);

    std::vector<uint32_t> lastOnScreen_; // the list the last call was given
};
