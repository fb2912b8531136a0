/*
 * Drops windows with a known non-standard subrole from a snapshot while asking Accessibility as
 * little as possible. Each look first reuses the last look's fates by position, then the cached
 * subroles, and only then asks, one app at a time. The answers go into the cache, from which the
 * open fates are settled before the list is compacted.
 */
#include "Engine/Sensing/RealWindowFilter.h"

#include <algorithm>
#include <cstddef>
#include <map>

#include "Base/ListingChanges.h"
#include "Engine/Sensing/AXWindowMatcher.h"

RealWindowFilter::RealWindowFilter(Platform::Accessibility& ax, std::function<bool()> isEnabled,
                                   std::function<bool()> isTrusted)
    : ax_(ax), isEnabled_(std::move(isEnabled)), isTrusted_(std::move(isTrusted)) {
    if (!isTrusted_) isTrusted_ = [] { return false; };
}

WindowSnapshot RealWindowFilter::apply(WindowSnapshot snapshot, double now) {
    // This early return leaves the cache and the last look's lists as they were; the next active
    // look compares itself with that older listing.
    if (!(isEnabled_ && isEnabled_()) || !isTrusted_()) return snapshot;

    // What is known is kept while a window stays on screen: the windows that left are forgotten.
    std::vector<uint32_t> onScreen;
    onScreen.reserve(snapshot.windows.size());
    for (const auto& w : snapshot.windows)
        onScreen.push_back(w.windowID);
    cache_.forget(ListingChanges::between(lastOnScreen_, onScreen).gone);
    // The windows listed where the last look listed them keep the fate their known subrole gave.
    const auto [head, tail] = ListingChanges::commonEnds(lastOnScreen_, onScreen);
    // With {7, 8, 9} last time and {7, 5, 8, 9} now, head is 1 and tail is 2: index 2 maps to 2 -
    // 4 + 3 = 1, the old place of window 8. The unsigned subtraction may wrap, but the addition
    // brings it back.
    const auto lastFate = [&, head = head, tail = tail](size_t i) {
        if (i < head) return lastFates_[i];
        if (i >= onScreen.size() - tail) return lastFates_[i - onScreen.size() + lastOnScreen_.size()];
        return Fate::unknown;
    };

    std::vector<Fate> fates(snapshot.windows.size(), Fate::unknown);
    // Windows to ask about, grouped by owner in order of first appearance, each group in snapshot order.
    std::vector<int32_t> owners;
    std::map<int32_t, std::vector<CGWindowDescriptor>> byOwner;
    for (size_t i = 0; i < snapshot.windows.size(); ++i) {
        const WindowInfo& w = snapshot.windows[i];
        // An unknown fate is not reused, so that such a window reaches the retry test below.
        if (const Fate was = lastFate(i); was == Fate::keep || was == Fate::drop) {
            fates[i] = was;
            continue;
        }
        if (const auto k = cache_.known.find(w.windowID); k != cache_.known.end()) {
            fates[i] = k->second == standardSubrole ? Fate::keep : Fate::drop;
            continue;
        }
        auto failed = cache_.unknownSince.find(w.windowID);
        // After a failure at 100, a look at 104 leaves the window unknown, and so kept, without
        // asking; a look at 105 asks again.
        if (failed != cache_.unknownSince.end() && now - failed->second < retryAfter) continue;
        fates[i] = Fate::asked;
        auto [it, fresh] = byOwner.try_emplace(w.ownerPID);
        if (fresh) owners.push_back(w.ownerPID);
        it->second.push_back({w.windowID, w.frame, w.title});
    }

    for (int32_t pid : owners) {
        const auto& group = byOwner[pid];
        const auto elements = AXWindowMatcher::resolve(ax_, pid, group);
        for (const auto& w : group) {
            std::string subrole;
            if (auto e = elements.find(w.id); e != elements.end()) {
                auto r = AXWindowMatcher::read(ax_, e->second, Platform::AXName::subrole);
                if (r.ok())
                    if (const auto* s = r.value.asString()) subrole = *s;
            }
            // A window without a matching element, a failed read, a value that is not text and an
            // empty text all count as failures and restart the wait.
            if (subrole.empty()) {
                cache_.unknownSince[w.id] = now;
            } else {
                cache_.known[w.id] = std::move(subrole);
                cache_.unknownSince.erase(w.id);
            }
        }
    }

    size_t kept = 0;
    for (size_t i = 0; i < snapshot.windows.size(); ++i) {
        if (fates[i] == Fate::asked) {
            const auto k = cache_.known.find(snapshot.windows[i].windowID);
            fates[i] = k == cache_.known.end()        ? Fate::unknown
                       : k->second == standardSubrole ? Fate::keep
                                                      : Fate::drop;
        }
        if (fates[i] == Fate::drop) continue;
        // The test avoids moving an element onto itself, which could empty it.
        if (kept != i) snapshot.windows[kept] = std::move(snapshot.windows[i]);
        ++kept;
    }
    // Both lists include the dropped windows at their places before compaction, so the next
    // unfiltered listing can be matched by position.
    lastOnScreen_ = std::move(onScreen);
    lastFates_ = std::move(fates);
    const bool dropped = kept < snapshot.windows.size();
    snapshot.windows.erase(snapshot.windows.begin() + static_cast<std::ptrdiff_t>(kept),
                           snapshot.windows.end());
    // The filter runs before minimized windows are added: a filtered look has none yet.
    if (dropped) snapshot.minimizedWindows.clear();
    return snapshot;
}
