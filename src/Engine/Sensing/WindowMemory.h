#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Model/WindowInfo.h"

/// Remembers where and in which look each window was last on screen, and from that gives minimized
/// windows an order: the number of the last look in which they were still visible.
///
/// A look lists every window, but from one look to the next few come or go: only those are written
/// down. A window on screen is remembered as on screen, its look being the latest; when it leaves,
/// the look before becomes its last.
class WindowMemory {
  public:
    struct Seen {
        uint32_t display = 0;
        int64_t tick = 0;
        bool operator==(const Seen&) const = default;
    };

    /// One look's on-screen windows. A window on screen again loses its minimized order.
    void observeVisible(const std::vector<WindowInfo>& windows);
    /// Windows found minimized; those already ordered keep their order, those never seen get none.
    void observeMinimized(const std::vector<uint32_t>& ids);
    void prune(const std::unordered_set<uint32_t>& keeping);

    /// Where and in which look the window was last on screen; none if never seen (or forgotten).
    std::optional<Seen> lastSeen(uint32_t windowID) const;
    std::optional<int64_t> minimizedOrder(uint32_t windowID) const;
    /// Whether the window is in the last look.
    bool isOnScreen(uint32_t windowID) const;
    /// How many windows are remembered.
    size_t size() const { return windows_.size(); }
    /// Looks observed so far.
    int64_t looks() const { return tick_; }

  private:
    struct Entry {
        Seen seen; // `tick` is meaningless while on screen: it is the latest look then
        bool onScreen = false;
    };
    struct Listed {
        uint32_t windowID = 0;
        uint32_t display = 0;
    };

    /// Writes the whole look down, as if nothing were known of the one before.
    void observeAll(const std::vector<WindowInfo>& windows);
    /// Writes one window down from the look kept in `listed_`: on screen (where it is listed last)
    /// or, when not listed, gone.
    void settle(uint32_t windowID);

    std::unordered_map<uint32_t, Entry> windows_;
    std::unordered_map<uint32_t, int64_t> minimizedOrder_;
    std::vector<Listed> listed_;                 // the last look, in its order
    std::vector<uint32_t> orderedWhileOnScreen_; // lose their order at the next look if still there
    bool rewrite_ = false;                       // a window on screen was forgotten: the next look writes all
    int64_t tick_ = 0;
};
