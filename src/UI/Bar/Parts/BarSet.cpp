/*
 * Holds the bars in an ordered map from display to list, sharing ownership of each. The closing
 * paths all work in the same order: the bars that go are collected in a local list, taken out of
 * the map, and only then passed one by one to the closer through close(). By that time no walk
 * over the map is running, so the closer may look into the set or change it. Lookups by panel or
 * by bar compare addresses across all displays.
 */
#include "UI/Bar/Parts/BarSet.h"

#include <algorithm>

#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"

BarSet::BarSet(Closer close) : close_(std::move(close)) {}

const BarSet::List& BarSet::on(uint32_t display) const {
    // Shared by every miss, so the returned reference stays valid and asking about an unknown
    // display does not list it, as operator[] would.
    static const List none;
    auto it = byDisplay_.find(display);
    return it == byDisplay_.end() ? none : it->second;
}

std::vector<std::pair<uint32_t, std::shared_ptr<Bar>>> BarSet::all() const {
    std::vector<std::pair<uint32_t, std::shared_ptr<Bar>>> result;
    for (const auto& [display, bars] : byDisplay_)
        for (const auto& bar : bars)
            result.emplace_back(display, bar);
    return result;
}

Bar* BarSet::find(const DockPanel& panel) const {
    for (const auto& [display, bars] : byDisplay_)
        for (const auto& bar : bars)
            if (bar->panel.get() == &panel) return bar.get();
    return nullptr;
}

bool BarSet::contains(const Bar* bar) const {
    for (const auto& [display, bars] : byDisplay_)
        for (const auto& b : bars)
            if (b.get() == bar) return true;
    return false;
}

void BarSet::add(uint32_t display, std::shared_ptr<Bar> bar) {
    byDisplay_[display].push_back(std::move(bar));
}

// The list is taken by value: its shared pointers keep every bar in it alive until the closer has
// run for the last one, even when the set held the only other reference.
void BarSet::close(List bars, uint32_t display) {
    for (auto& bar : bars)
        close_(*bar, display);
}

void BarSet::closeDisplaysNotIn(const std::vector<uint32_t>& wanted) {
    std::vector<std::pair<uint32_t, List>> gone;
    // With displays 1, 2 and 3 listed and 1 and 3 wanted, only 2 is moved out and erased. An empty
    // `wanted` empties the set, and a display listed with no bar is forgotten without a call to
    // the closer.
    for (auto it = byDisplay_.begin(); it != byDisplay_.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->first) != wanted.end()) {
            ++it;
            continue;
        }
        gone.emplace_back(it->first, std::move(it->second));
        it = byDisplay_.erase(it);
    }
    for (auto& [display, bars] : gone)
        close(std::move(bars), display);
}

void BarSet::closeGoneDesktops(const std::unordered_map<uint32_t, DisplayDesktops>& desktops) {
    std::vector<std::pair<uint32_t, List>> gone;
    for (auto& [display, bars] : byDisplay_) {
        auto known = desktops.find(display);
        if (known == desktops.end() || known->second.desktops.empty()) continue;
        const DisplayDesktops& d = known->second;
        // A bar counts as gone only if its key names this very display UUID and a desktop missing
        // from the list. With desktops 1 and 2 known, a bar keyed to 3 goes; one whose key carries
        // another display's UUID stays.
        auto goneDesktop = [&d](const std::shared_ptr<Bar>& bar) {
            const auto& key = bar->panel->barKey;
            return key && key->displayUUID == d.displayUUID &&
                   std::none_of(d.desktops.begin(), d.desktops.end(),
                                [&](const DesktopRow& row) { return row.desktopID == key->desktopID; });
        };
        List closing;
        // Copied before the erase below, which drops the set's own references. The display stays
        // listed even if this leaves it without bars.
        for (const auto& bar : bars)
            if (goneDesktop(bar)) closing.push_back(bar);
        if (closing.empty()) continue;
        std::erase_if(bars, goneDesktop);
        gone.emplace_back(display, std::move(closing));
    }
    for (auto& [display, bars] : gone)
        close(std::move(bars), display);
}

std::vector<BarPlanner::BarState> BarSet::reconcile(uint32_t display) {
    // operator[] lists the display if it was not there yet, even when no bar follows.
    List& bars = byDisplay_[display];
    std::vector<BarPlanner::BarState> states;
    for (const auto& bar : bars)
        states.push_back({bar->seq, bar->panel->isOnActiveDesktop()});
    const auto closing = BarPlanner::barsToClose(states);
    if (closing.empty()) return states;
    List kept, closed;
    std::vector<BarPlanner::BarState> keptStates;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // `states` and `bars` run index for index, so both are filtered in one pass. With numbers
        // 3, 5 and 8 and 5 closing, `kept` holds 3 and 8 and `keptStates` holds the first and
        // third state.
        if (std::find(closing.begin(), closing.end(), bars[i]->seq) != closing.end()) {
            closed.push_back(bars[i]);
        } else {
            kept.push_back(bars[i]);
            keptStates.push_back(states[i]);
        }
    }
    bars = std::move(kept);
    close(std::move(closed), display);
    return keptStates;
}

void BarSet::closeAll() {
    auto gone = std::move(byDisplay_);
    // A moved-from map is valid but not promised to be empty; the clear makes it so before the
    // first closer runs.
    byDisplay_.clear();
    for (auto& [display, bars] : gone)
        close(std::move(bars), display);
}
