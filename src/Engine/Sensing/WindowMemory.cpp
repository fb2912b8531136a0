#include "Engine/Sensing/WindowMemory.h"

void WindowMemory::observeVisible(const std::vector<WindowInfo>& windows) {
    ++tick;
    for (const auto& w : windows) {
        seen[w.windowID] = Seen{w.displayID, tick};
        minimizedOrder.erase(w.windowID);
    }
}

void WindowMemory::observeMinimized(const std::vector<uint32_t>& ids) {
    for (uint32_t id : ids) {
        if (minimizedOrder.count(id)) continue;
        auto it = seen.find(id);
        if (it != seen.end()) minimizedOrder[id] = it->second.tick;
    }
}

void WindowMemory::prune(const std::unordered_set<uint32_t>& keeping) {
    std::erase_if(seen, [&](const auto& e) { return !keeping.count(e.first); });
    std::erase_if(minimizedOrder, [&](const auto& e) { return !keeping.count(e.first); });
}
