#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Platform/X11/X11Clients.h"

namespace Platform::X11 {

/// The window list as the window server answers it: the windows of the stacking, top first, made once
/// per change of what they come from and per option, and the revisions of their window-list
/// entries. It is handed the stacking, the clients and the revision of what they come from; it reads
/// nothing from the server. Not thread-safe: its owner guards it.
class X11Listing {
  public:
    /// One listed window, with what a look asks of every window beside its client, so that a look
    /// at windows it knows goes through the listing alone.
    struct ListedWindow {
        const X11Client* client = nullptr;
        uint32_t id = 0;
        bool onScreen = false;
        /// The client's own entry revision.
        uint64_t revision = 0;
    };
    using Clients = std::unordered_map<uint32_t, X11Client>;

    /// Whether a window shows on the current desktop: a window on another desktop may be iconic
    /// without being minimized, so the desktop decides.
    static bool isOnScreen(const X11Client& c, int64_t currentDesktop);

    /// The windows of `stacking` (bottom first) that `clients` hold, top first, as `options`
    /// (`WindowListOption`s) ask. Kept while `sourceRevision` (bumped whenever the stacking, a client
    /// or the current desktop changes) and the entries' revisions stay: the answer is good until then.
    const std::vector<ListedWindow>& listed(uint32_t options, const std::vector<uint32_t>& stacking,
                                            const Clients& clients, int64_t currentDesktop,
                                            uint64_t sourceRevision) const;
    /// Keeps the clients looked up for the stretches the stacking kept at its start and end after it
    /// was `was`; the windows between are looked up when next listed.
    void restack(const std::vector<uint32_t>& was, const std::vector<uint32_t>& now);
    /// Forgets every client looked up (the stacking was read anew before the windows were).
    void forgetStacking() { stackedClients_.clear(); }

    /// Gives the windows `changed` new entry revisions through `give` (which tells whether it knows
    /// the window), and every entry a new one when `shared` (what every entry shows, such as the
    /// origin or the current desktop) changed.
    void revise(const std::vector<uint32_t>& changed, bool shared,
                const std::function<bool(uint32_t id, uint64_t revision)>& give);
    /// What every entry shows changed (the apps or their names): every entry gets a new revision.
    void revisedShared() { sharedRevision_ = ++lastRevision_; }
    /// The revision of a window's window-list entry, from the window's own.
    uint64_t entryRevision(uint64_t own) const { return std::max(own, sharedRevision_); }

  private:
    /// `listed()`'s answers by option, each with the revision it was made at.
    struct Kept {
        uint64_t revision = 0;
        bool made = false;
        std::vector<ListedWindow> windows;
    };
    mutable Kept kept_[4];
    /// The client of each window of the stacking, once looked up; none for one not looked up yet.
    /// Only a window that left the stacking leaves the clients, so a client kept here stays valid.
    mutable std::vector<const X11Client*> stackedClients_;
    /// Bumped whenever an entry is revised, so the kept answers are made again.
    uint64_t revision_ = 0;
    /// Window-list entry revisions: each window's own (in its client), and one for what every entry
    /// shares (the origin, the current desktop, the apps and their names). An entry's revision is the
    /// later of the two; both come from one counter, so a change of either gives a new one.
    uint64_t sharedRevision_ = 0;
    uint64_t lastRevision_ = 0;
};

} // namespace Platform::X11
