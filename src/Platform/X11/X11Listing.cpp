// The X11 desktop's window list: made once per change, with the revisions of its entries.
#include "Platform/X11/X11Listing.h"

#include <algorithm>

#include "Platform/WindowServer.h"

namespace Platform::X11 {

// A negative desktop or the sticky trait passes on whichever desktop is current, but a minimized
// or non-viewable window still fails. With `currentDesktop` 0, a window on desktop 2 shows only if
// it is sticky.
bool X11Listing::isOnScreen(const X11Client& c, int64_t currentDesktop) {
    const bool onDesktop = c.desktop < 0 || c.desktop == currentDesktop || c.traits.sticky;
    return onDesktop && !c.traits.minimized && c.viewable;
}

const std::vector<X11Listing::ListedWindow>&
X11Listing::listed(uint32_t options, const std::vector<uint32_t>& stacking, const Clients& clients,
                   int64_t currentDesktop, uint64_t sourceRevision) const {
    // Every query between two changes asks the same: the listing is made once per change and option.
    const bool onScreenOnly = options & WindowListOption::onScreenOnly;
    const bool noDesktop = options & WindowListOption::excludeDesktopElements;
    // The two options form a slot number from 0 to 3, so each combination keeps its own answer.
    Kept& kept = kept_[(onScreenOnly ? 1 : 0) | (noDesktop ? 2 : 0)];
    const uint64_t revision = sourceRevision + revision_;
    if (kept.made && kept.revision == revision) return kept.windows;
    kept.windows.clear();
    // With equal sizes a slot is matched by position alone, so a reordered stacking must first go
    // through `restack` or `forgetStacking`.
    if (stackedClients_.size() != stacking.size()) stackedClients_.assign(stacking.size(), nullptr);
    for (size_t i = stacking.size(); i-- > 0;) {
        const X11Client*& known = stackedClients_[i];
        if (!known) {
            const auto found = clients.find(stacking[i]);
            // The slot stays null, so the window is looked up again at the next rebuild.
            if (found == clients.end()) continue;
            known = &found->second;
        }
        const X11Client& c = *known;
        const bool onScreen = isOnScreen(c, currentDesktop);
        if (onScreenOnly && !onScreen) continue;
        if (noDesktop && c.traits.layer < -1) continue;
        kept.windows.push_back({&c, c.id, onScreen, c.revision.value});
    }
    kept.made = true;
    kept.revision = revision;
    return kept.windows;
}

// Matches the common head first, then the common tail: from {1,2,3,4} to {1,3,2,4}, the slots of 1
// and 4 keep their clients and the middle two become null.
void X11Listing::restack(const std::vector<uint32_t>& was, const std::vector<uint32_t>& now) {
    std::vector<const X11Client*> next(now.size(), nullptr);
    if (stackedClients_.size() == was.size()) {
        size_t head = 0, tail = 0;
        for (; head < was.size() && head < now.size() && was[head] == now[head]; ++head)
            next[head] = stackedClients_[head];
        // Leaving `head` out of both bounds keeps the tail from claiming slots the head already
        // matched.
        for (; tail < was.size() - head && tail < now.size() - head &&
               was[was.size() - 1 - tail] == now[now.size() - 1 - tail];
             ++tail)
            next[now.size() - 1 - tail] = stackedClients_[was.size() - 1 - tail];
    }
    stackedClients_ = std::move(next);
}

void X11Listing::revise(const std::vector<uint32_t>& changed, bool shared,
                        const std::function<bool(uint32_t id, uint64_t revision)>& give) {
    // A number is used up only when `give` knows the window: from 7, a known, an unknown and a
    // known id leave the windows at 8 and 9.
    for (uint32_t id : changed)
        if (give(id, lastRevision_ + 1)) ++lastRevision_;
    // The kept answers hold each window's revision.
    if (!changed.empty()) ++revision_;
    // Taken after the windows' own numbers, so it is the largest and `entryRevision` returns it
    // for every entry.
    if (shared) sharedRevision_ = ++lastRevision_;
}

} // namespace Platform::X11
