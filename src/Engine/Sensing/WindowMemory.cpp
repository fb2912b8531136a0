/*
 * Remembers on which display and at which look each window was last on screen, and gives minimized
 * windows an order from that look. Each call of `observeVisible` is one tick; it compares the new
 * list with the one kept in `listed_` and writes only the windows that differ, or the whole list
 * when much changed or `prune` forgot a window on screen. Entries of windows on screen hold no
 * current tick; `lastSeen` fills it in, which is why unchanged windows need no writing.
 */
#include "Engine/Sensing/WindowMemory.h"

#include <algorithm>

#include "Base/ListingChanges.h"

namespace {

// Past this many windows that came, went or moved, writing the whole look is no dearer than
// looking each one up in the list.
constexpr size_t changedLimit = 32;

} // namespace

void WindowMemory::observeVisible(const std::vector<WindowInfo>& windows) {
    ++tick_;
    const size_t was = listed_.size(), now = windows.size();
    // With 1, 2, 3, 4 kept and 1, 3, 4 given, the head is 1 and the tail 2, so one window went and
    // none came. A window on another display counts as both.
    const auto [head, tail] = ListingChanges::commonEnds(was, now, [&](size_t i, size_t j) {
        return listed_[i].windowID == windows[j].windowID && listed_[i].display == windows[j].displayID;
    });
    const size_t wentCount = was - head - tail, cameCount = now - head - tail;
    if (rewrite_ || wentCount + cameCount > changedLimit) {
        observeAll(windows);
    } else if (wentCount + cameCount > 0) {
        std::vector<uint32_t> changed;
        changed.reserve(wentCount + cameCount);
        for (size_t i = head; i < was - tail; ++i)
            changed.push_back(listed_[i].windowID);
        std::vector<Listed> came;
        came.reserve(cameCount);
        for (size_t i = head; i < now - tail; ++i) {
            came.push_back({windows[i].windowID, windows[i].displayID});
            changed.push_back(windows[i].windowID);
        }
        // `listed_` must equal the new look before `settle` runs, because `settle` searches it.
        // The ids that went were gathered above, before this removes them.
        const auto at = listed_.erase(listed_.begin() + static_cast<std::ptrdiff_t>(head),
                                      listed_.begin() + static_cast<std::ptrdiff_t>(was - tail));
        listed_.insert(at, came.begin(), came.end());
        // A window listed twice may stand outside the changed stretch too: each is settled from the
        // whole look.
        for (const uint32_t id : changed)
            settle(id);
    }
    // An order given while the window was still listed stands only if this look no longer shows
    // it. Unchanged windows are not settled above, so their orders have to be dropped here.
    for (const uint32_t id : orderedWhileOnScreen_)
        if (const auto it = windows_.find(id); it != windows_.end() && it->second.onScreen)
            minimizedOrder_.erase(id);
    orderedWhileOnScreen_.clear();
}

void WindowMemory::observeAll(const std::vector<WindowInfo>& windows) {
    rewrite_ = false;
    // Every window of the old list is first marked as gone, last seen one tick ago, and the loop
    // below marks the listed ones as on screen again. The other way round, windows in both lists
    // would end up as gone.
    for (const auto& l : listed_)
        if (const auto it = windows_.find(l.windowID); it != windows_.end() && it->second.onScreen)
            it->second = Entry{Seen{it->second.seen.display, tick_ - 1}, false};
    listed_.clear();
    listed_.reserve(windows.size());
    for (const auto& w : windows) {
        listed_.push_back({w.windowID, w.displayID});
        windows_[w.windowID] = Entry{Seen{w.displayID, 0}, true};
        minimizedOrder_.erase(w.windowID);
    }
}

void WindowMemory::settle(uint32_t windowID) {
    // Searched from the back so that the last place of a window listed twice decides its display,
    // as it does when `observeAll` overwrites the earlier one.
    const auto last = std::find_if(listed_.rbegin(), listed_.rend(),
                                   [&](const Listed& l) { return l.windowID == windowID; });
    if (last != listed_.rend()) {
        windows_[windowID] = Entry{Seen{last->display, 0}, true};
        minimizedOrder_.erase(windowID);
        return;
    }
    const auto it = windows_.find(windowID);
    // Only a window that was on screen until now gets a new tick: one missing from look 7 is
    // recorded as last seen at 6. A window already gone keeps its older tick.
    if (it != windows_.end() && it->second.onScreen)
        it->second = Entry{Seen{it->second.seen.display, tick_ - 1}, false};
}

void WindowMemory::observeMinimized(const std::vector<uint32_t>& ids) {
    for (uint32_t id : ids) {
        // The first order stays while the window is reported again. Windows that were never seen
        // have no tick to order by and are skipped.
        if (minimizedOrder_.count(id)) continue;
        const auto seen = lastSeen(id);
        if (!seen) continue;
        minimizedOrder_[id] = seen->tick;
        if (windows_.at(id).onScreen) orderedWhileOnScreen_.push_back(id);
    }
}

void WindowMemory::prune(const std::unordered_set<uint32_t>& keeping) {
    std::erase_if(windows_, [&](const auto& e) {
        if (keeping.count(e.first)) return false;
        // Forgotten while on screen: only a look written whole brings it back.
        if (e.second.onScreen) rewrite_ = true;
        return true;
    });
    // Ids left in `orderedWhileOnScreen_` do no harm, since the next look checks each against
    // `windows_`.
    std::erase_if(minimizedOrder_, [&](const auto& e) { return !keeping.count(e.first); });
}

std::optional<WindowMemory::Seen> WindowMemory::lastSeen(uint32_t windowID) const {
    const auto it = windows_.find(windowID);
    if (it == windows_.end()) return std::nullopt;
    if (it->second.onScreen) return Seen{it->second.seen.display, tick_};
    return it->second.seen;
}

std::optional<int64_t> WindowMemory::minimizedOrder(uint32_t windowID) const {
    const auto it = minimizedOrder_.find(windowID);
    if (it == minimizedOrder_.end()) return std::nullopt;
    return it->second;
}

bool WindowMemory::isOnScreen(uint32_t windowID) const {
    // A window forgotten while on screen is still in the look kept.
    if (rewrite_)
        return std::any_of(listed_.begin(), listed_.end(),
                           [&](const Listed& l) { return l.windowID == windowID; });
    // With no rewrite pending, the entries agree with the list kept, so a lookup is enough.
    const auto it = windows_.find(windowID);
    return it != windows_.end() && it->second.onScreen;
}
