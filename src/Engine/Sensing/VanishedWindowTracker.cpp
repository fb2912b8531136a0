#include "Engine/Sensing/VanishedWindowTracker.h"

#include <algorithm>

#include "Base/ListingChanges.h"

std::vector<VanishedWindowTracker::Listed>
VanishedWindowTracker::listed(const std::vector<WindowInfo>& windows) {
    std::vector<Listed> out;
    out.reserve(windows.size());
    for (const auto& w : windows)
        out.push_back({w.windowID, w.ownerPID});
    return out;
}

std::set<int32_t> VanishedWindowTracker::owners(const std::vector<Listed>& previous,
                                                const std::vector<uint32_t>& onScreen,
                                                const std::function<bool(int32_t)>& isRunning,
                                                bool spaceChanged) {
    // A window back on screen may vanish again and be asked about anew.
    if (!handled.empty()) forgetBackOnScreen(previous, onScreen);
    lastOnScreen_.assign(onScreen.begin(), onScreen.end());
    if (handled.size() > maxHandled) handled.clear();
    if (spaceChanged) return {};

    std::vector<uint32_t> was;
    was.reserve(previous.size());
    for (const auto& w : previous)
        was.push_back(w.windowID);
    const std::vector<uint32_t> gone = ListingChanges::between(was, onScreen).gone;
    std::set<int32_t> result;
    if (gone.empty()) return result;
    for (const auto& w : previous) {
        if (!std::binary_search(gone.begin(), gone.end(), w.windowID) || handled.count(w.windowID)) continue;
        if (isRunning && isRunning(w.ownerPID)) {
            handled[w.windowID] = w.ownerPID;
            result.insert(w.ownerPID);
        }
    }
    return result;
}

void VanishedWindowTracker::forgetBackOnScreen(const std::vector<Listed>& previous,
                                               const std::vector<uint32_t>& onScreen) {
    // A window is handled only once off the list it was handled at, and forgotten at the first list
    // that holds it again: none is on the last list given. When `previous` is that list, only the
    // stretch of `onScreen` that differs from it can hold a handled window.
    const bool follows =
        std::equal(previous.begin(), previous.end(), lastOnScreen_.begin(), lastOnScreen_.end(),
                   [](const Listed& w, uint32_t id) { return w.windowID == id; });
    ListingChanges::Ends ends;
    if (follows)
        ends = ListingChanges::commonEnds(previous.size(), onScreen.size(), [&](size_t i, size_t j) {
            return previous[i].windowID == onScreen[j];
        });
    for (size_t i = ends.head; i < onScreen.size() - ends.tail; ++i)
        handled.erase(onScreen[i]);
}

void VanishedWindowTracker::confirmMinimized(const std::vector<uint32_t>& ids) {
    for (uint32_t id : ids)
        handled.erase(id);
}

void VanishedWindowTracker::prune(const std::function<bool(int32_t)>& isRunning) {
    std::erase_if(handled, [&](const auto& e) { return !(isRunning && isRunning(e.second)); });
}
