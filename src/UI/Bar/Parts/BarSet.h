#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Engine/Rules/BarPlanner.h"
#include "Model/BarKey.h"

class Bar;
class DockPanel;

/// The bars of every display, one per visited desktop, in creation order. It decides which bars
/// close (gone displays, a second bar on one desktop) and hands each closing bar to its owner's
/// closer once the bar is no longer listed, so a hook fired while closing never finds it.
class BarSet {
  public:
    using List = std::vector<std::shared_ptr<Bar>>;
    /// Takes a bar down (panel, pop-ups, timers); called after the bar left the set.
    using Closer = std::function<void(Bar& bar, uint32_t display)>;

    explicit BarSet(Closer close);
    BarSet(const BarSet&) = delete;
    BarSet& operator=(const BarSet&) = delete;

    /// No display is listed (a display listed with no bar counts as listed).
    bool empty() const { return byDisplay_.empty(); }
    std::size_t displayCount() const { return byDisplay_.size(); }
    bool lists(uint32_t display) const { return byDisplay_.contains(display); }
    /// The display's bars in creation order; empty when it has none.
    const List& on(uint32_t display) const;
    /// Every listed display's bars, read-only.
    const std::map<uint32_t, List>& byDisplay() const { return byDisplay_; }
    /// Every bar with its display, copied: safe to walk while the walk closes or adds bars.
    std::vector<std::pair<uint32_t, std::shared_ptr<Bar>>> all() const;
    /// Calls `f(display, bar)` for every bar; `f` must not add or close bars.
    template <class F> void forEach(F&& f) const {
        for (const auto& [display, bars] : byDisplay_)
            for (const auto& bar : bars)
                f(display, *bar);
    }
    /// The bar of a panel, or null once the set no longer lists it.
    Bar* find(const DockPanel& panel) const;
    bool contains(const Bar* bar) const;

    /// The creation number of the next bar; of two bars on one desktop the lower survives.
    int takeSeq() { return nextSeq_++; }
    void add(uint32_t display, std::shared_ptr<Bar> bar);
    /// Lists the display (with no bar yet) so that it counts as served.
    void list(uint32_t display) { byDisplay_[display]; }

    /// Closes every bar of a display not in `wanted` and forgets the display.
    void closeDisplaysNotIn(const std::vector<uint32_t>& wanted);
    /// Closes every bar whose desktop its display no longer has. A display whose desktops are not
    /// known now, and a bar that belongs to no desktop, keep their bars.
    void closeGoneDesktops(const std::unordered_map<uint32_t, DisplayDesktops>& desktops);
    /// Closes the display's surplus bars and lists the display; returns the planner's view of the
    /// bars that stay, index for index with `on(display)`.
    std::vector<BarPlanner::BarState> reconcile(uint32_t display);
    /// Closes every bar and forgets every display.
    void closeAll();

  private:
    void close(List bars, uint32_t display);

    Closer close_;
    std::map<uint32_t, List> byDisplay_;
    int nextSeq_ = 0;
};
