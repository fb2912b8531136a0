/*
 * Decides what a click on a running app's icon does and what to remember for the next click.
 * decide tests the cases in a fixed order, where the first match wins: restore, full screen, no
 * targets, strict mode, second click, raise. The record that recordAfter builds comes back in a
 * later Situation, where sendBackOrNothing checks that it still holds.
 */
#include "Engine/Rules/ClickDecision.h"

#include "Engine/Rules/ClickPlanner.h"

#include <algorithm>
#include <set>

namespace ClickDecision {

namespace {

Plan execute(ClickAction action) {
    return Plan{Plan::Step::execute, std::move(action)};
}

// The app is already in front with exactly these windows: its first N windows over all
// displays are, as a set, the targets.
bool alreadyInFront(const Situation& s, const std::vector<uint32_t>& targets) {
    // The size test must come first, as it keeps the range below inside appWindows. With
    // appWindows 5, 9, 7 and targets 5, 9 the app counts as in front; with 5, 7, 9 it does not.
    if (!s.isFrontmost || s.appWindows.size() < targets.size()) return false;
    const std::set<uint32_t> front(s.appWindows.begin(),
                                   s.appWindows.begin() + static_cast<long>(targets.size()));
    return front == std::set<uint32_t>(targets.begin(), targets.end());
}

ClickAction sendBackOrNothing(const Situation& s, const std::vector<uint32_t>& targets) {
    if (!s.record || s.record->otherAppActivated) return ClickAction::nothing();
    const ClickRecord& r = *s.record;
    if (!s.isRunningApp || !s.isRunningApp(r.previousPID)) return ClickAction::nothing();
    // Compared as sets because a raise records its windows back to front, while targets run front
    // to back.
    if (std::set<uint32_t>(r.targets.begin(), r.targets.end()) !=
        std::set<uint32_t>(targets.begin(), targets.end()))
        return ClickAction::nothing();
    const auto entry = std::find_if(s.normalWindows.begin(), s.normalWindows.end(),
                                    [&](const NormalWindow& e) { return e.id == r.previousWindow; });
    // The remembered window must still be on screen and belong to the same process.
    if (entry == s.normalWindows.end() || entry->pid != r.previousPID) return ClickAction::nothing();
    return ClickAction::sendBack(r.previousPID, r.previousWindow);
}

} // namespace

Plan decide(const Situation& s) {
    const bool noneHere = s.windowsHere.empty();
    if (s.mode == EffectiveMode::normal && noneHere && !s.minimizedHere.empty()) {
        // When pick returns none, the later cases still apply.
        if (const auto picked = MinimizedRestore::pick(s.minimizedHere))
            return execute(ClickAction::restore(*picked));
    }
    if (noneHere && s.inFullScreenHere) return execute(ClickAction::activateOnly());

    const std::vector<uint32_t> targets = ClickPlanner::targets(s.windowsHere, s.multiWindowClick);
    // Empty either because no window is here or because several are and the multi-window setting
    // is nothing; only the former may reopen a pinned app.
    if (targets.empty()) {
        if (s.isPinned && noneHere) return Plan{Plan::Step::reopen, ClickAction::nothing()};
        return execute(ClickAction::nothing());
    }
    if (s.mode == EffectiveMode::strict) return execute(ClickAction::activateOnly());

    if (alreadyInFront(s, targets)) {
        switch (s.secondClick) {
        case SecondClick::minimize:
            return execute(ClickAction::minimize(targets));
        case SecondClick::nothing:
            return execute(ClickAction::nothing());
        case SecondClick::sendBack:
            return execute(sendBackOrNothing(s, targets));
        }
    }
    // Raised back to front, so the frontmost target ends on top.
    return execute(ClickAction::raise(std::vector<uint32_t>(targets.rbegin(), targets.rend())));
}

std::optional<ClickRecord> recordAfter(const ClickAction& action, int32_t clickedPID,
                                       std::optional<int32_t> frontmostBefore,
                                       const std::vector<NormalWindow>& normalWindowsBefore) {
    if (action.kind != ClickAction::Kind::raise && action.kind != ClickAction::Kind::restore)
        return std::nullopt;
    // A click on the app already in front leaves no other app to send it behind.
    if (!frontmostBefore || *frontmostBefore == clickedPID) return std::nullopt;
    // The list runs front to back, so the first match is that app's frontmost window.
    const auto entry = std::find_if(normalWindowsBefore.begin(), normalWindowsBefore.end(),
                                    [&](const NormalWindow& e) { return e.pid == *frontmostBefore; });
    if (entry == normalWindowsBefore.end()) return std::nullopt;
    return ClickRecord{clickedPID, action.windows, *frontmostBefore, entry->id, false};
}

} // namespace ClickDecision
