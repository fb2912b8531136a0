#include "Engine/Sensing/VanishedWindowTracker.h"

#include <unordered_set>

std::set<int32_t> VanishedWindowTracker::owners(const std::vector<WindowInfo>& previous,
                                                const std::vector<WindowInfo>& current,
                                                const std::function<bool(int32_t)>& isRunning,
                                                bool spaceChanged) {
    std::unordered_set<uint32_t> onScreen;
    for (const auto& w : current) {
        onScreen.insert(w.windowID);
        handled.erase(w.windowID);
    }
    if (handled.size() > maxHandled) handled.clear();
    if (spaceChanged) return {};

    std::set<int32_t> result;
    for (const auto& w : previous) {
        if (onScreen.count(w.windowID) || handled.count(w.windowID)) continue;
        if (isRunning && isRunning(w.ownerPID)) {
            handled[w.windowID] = w.ownerPID;
            result.insert(w.ownerPID);
        }
    }
    return result;
}

void VanishedWindowTracker::confirmMinimized(const std::vector<uint32_t>& ids) {
    for (uint32_t id : ids)
        handled.erase(id);
}

void VanishedWindowTracker::prune(const std::function<bool(int32_t)>& isRunning) {
    std::erase_if(handled, [&](const auto& e) { return !(isRunning && isRunning(e.second)); });
}
