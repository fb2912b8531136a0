/*
 * Builds snapshots of the displays and of the windows that can belong on a bar, and hashes the
 * window list so that a change can be noticed cheaply. A snapshot places the displays first, then
 * gets one row per window, either from given entries or from the window server through the entries
 * kept in `kept_`, and last filters, places and copies or moves the windows out. Revisions and
 * serials drawn from counters tell what is still current. Windows handed back through `reuse` save
 * copies in the next snapshot. Both signatures fold the same parts, so they can be compared with
 * each other.
 */
#include "Engine/Sensing/WindowEnumerator.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "Engine/Rules/DisplayAssignment.h"
#include "Engine/Rules/PlistNumbers.h"
#include "Engine/Sensing/DockDisplayDetector.h"

using Platform::PlistValue;

namespace {

// A missing key gives a shared empty value instead of a null, so callers can chain a conversion
// and settle the default once with `value_or`.
const PlistValue& field(const PlistValue::Dictionary& entry, const char* key) {
    static const PlistValue absent;
    auto it = entry.find(key);
    return it == entry.end() ? absent : it->second;
}

// Hashes a sequence of 64-bit values; equal sequences give equal results within one run. A whole
// value is mixed in at a time: the idle tick hashes every listed window's fields.
class SignatureHasher {
  public:
    void add(uint64_t v) {
        // The running hash goes into each step, so the order of the values counts. The
        // multiplication carries bits only upwards; the shift after it brings high bits back down.
        h_ = (h_ ^ v) * 0x9e3779b97f4a7c15ULL;
        h_ ^= h_ >> 29;
    }
    void add(int64_t v) { add(static_cast<uint64_t>(v)); }
    int64_t value() const { return static_cast<int64_t>(h_); }

  private:
    uint64_t h_ = 0xcbf29ce484222325ULL;
};

} // namespace

WindowEnumerator::WindowEnumerator(Platform::WindowServer& windowServer, Platform::Screens& screens,
                                   Platform::Workspace& workspace,
                                   std::shared_ptr<const Platform::Defaults> dockDefaults)
    : windowServer_(windowServer), screens_(screens), workspace_(workspace),
      dockDefaults_(std::move(dockDefaults)) {}

std::string WindowEnumerator::dockOrientation() const {
    if (dockDefaults_) {
        // The value is held in a local because `s` points into it; the text is copied out before
        // it goes. A value that is not text counts as no orientation.
        const PlistValue v = dockDefaults_->object("orientation");
        if (const auto* s = v.asString()) return *s;
    }
    return "bottom";
}

WindowEnumerator::Displays WindowEnumerator::currentDisplays() const {
    const std::vector<uint32_t> active = windowServer_.activeDisplays();

    std::unordered_map<uint32_t, Platform::ScreenInfo> screenByID;
    for (auto& s : screens_.screens())
        if (s.displayID) screenByID.insert_or_assign(*s.displayID, s);

    // Only active displays that also have a screen take part in the Dock detection, since it needs
    // their frames. The others are still listed below, under a made-up name such as "Display 7".
    std::vector<ScreenGeometry> geometry;
    for (uint32_t id : active)
        if (auto s = screenByID.find(id); s != screenByID.end())
            geometry.push_back({id, s->second.frame, s->second.visibleFrame});

    const auto [dockID, method] =
        DockDisplayDetector::detect(geometry, dockOrientation(), windowServer_.mainDisplay());

    Displays result;
    result.dockDetection = method;
    result.displays.reserve(active.size());
    for (uint32_t id : active) {
        auto s = screenByID.find(id);
        std::string name = s != screenByID.end() ? s->second.name : "Display " + std::to_string(id);
        result.displays.push_back({id, std::move(name), windowServer_.displayBounds(id), id == dockID});
    }
    return result;
}

WindowEnumerator::ReadEntry WindowEnumerator::read(const PlistValue& value) {
    static const PlistValue::Dictionary none;
    const auto* entry = value.asDictionary();
    const auto& e = entry ? *entry : none;
    ReadEntry r;
    // Taken before any early return: a window too small or transparent for a bar still counts in
    // `quickSignature()`, so its part must be there for the two signatures to agree.
    r.signature = signaturePart(Platform::WindowServer::signatureOf(value));
    const int64_t layer = PlistNumbers::exact<int64_t>(field(e, Platform::WindowKey::layer)).value_or(0);
    if (layer != 0 && layer != -1) return r;
    WindowInfo& w = r.window;
    w.frame = Platform::WindowServer::rectFromBounds(field(e, Platform::WindowKey::bounds)).value_or(Rect{});
    // Written as negations so that a NaN side is turned away too. A width of 50 passes, 49.5 does
    // not, and missing bounds read as an empty rectangle and stop here.
    if (!(w.frame.width >= minimumSide) || !(w.frame.height >= minimumSide)) return r;
    const double alpha = field(e, Platform::WindowKey::alpha).asNumber().value_or(1.0);
    if (!(alpha > 0)) return r;
    r.eligible = true;
    w.ownerPID = PlistNumbers::exact<int32_t>(field(e, Platform::WindowKey::ownerPID)).value_or(0);
    r.owner = w.ownerPID;
    w.windowID = PlistNumbers::exact<uint32_t>(field(e, Platform::WindowKey::number)).value_or(0);
    const auto* owner = field(e, Platform::WindowKey::ownerName).asString();
    w.ownerName = owner ? *owner : unknownOwner;
    if (const auto* title = field(e, Platform::WindowKey::name).asString(); title && !title->empty())
        w.title = *title;
    return r;
}

WindowEnumerator::KeptEntry* WindowEnumerator::knownEntry(const Platform::WindowStamp& stamp) const {
    // A look mostly lists what the last one did, in its order: the window after the last one found
    // is tried first, then the few after it (windows gone since), before any lookup.
    const size_t end = std::min(lastStamps_.size(), cursor_ + resyncReach);
    // With A, B, C, D listed last time and B gone now, A leaves the cursor at 1, C is found at 2
    // and the cursor moves to 3, where D is waiting.
    for (size_t at = cursor_; at < end; ++at)
        if (lastStamps_[at] == stamp) {
            cursor_ = at + 1;
            return lastFound_[at];
        }
    // Reached by windows that are new, changed or far out of place. The cursor stays put, so one
    // such window does not lose the place for those after it. A differing revision means the kept
    // entry is out of date and must be read again.
    const auto it = kept_.find(stamp.window);
    if (it == kept_.end() || it->second.revision != stamp.revision) return nullptr;
    return &it->second;
}

std::optional<std::vector<WindowEnumerator::LookRow>> WindowEnumerator::currentEntries() const {
    // Each window's kept entry is found once, when the window server asks whether it is known; a
    // kept entry stays where it is while others come and go.
    std::vector<KeptEntry*> found;
    found.reserve(lastStamps_.size() + 1);
    cursor_ = 0;
    auto update = windowServer_.windowListUpdate(listOptions, [&](const Platform::WindowStamp& s) {
        found.push_back(knownEntry(s));
        return found.back() != nullptr;
    });
    // Dropped before the answer is checked, so that after a failed look `lastLookSignature()`
    // gives none rather than the hash of an older list.
    lastLookEntries_.reset();
    if (!update) {
        // Both lists are cleared together because `knownEntry` uses one index for the two. `kept_`
        // stays, so the next look can still find its entries by window number.
        lastStamps_.clear();
        lastFound_.clear();
        return std::nullopt;
    }
    // Positions in `found` mean something only if the server asked once per listed window.
    // Otherwise all are dropped and each row is found by its window number below.
    if (found.size() != update->windows.size()) found.assign(update->windows.size(), nullptr);
    for (auto& [index, entry] : update->entries) {
        const Platform::WindowStamp& s = update->windows[index];
        KeptEntry& k = kept_[s.window];
        // Replacing the whole entry also sets `placedFor` and `bundleRevision` back to 0, which
        // makes `windowsOf` place the window and fill in its bundle id again.
        k = KeptEntry{s.revision, read(entry)};
        k.entry.serial = ++serials_;
        found[index] = &k;
    }
    std::vector<LookRow> out;
    out.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        // A window listed twice was read once: its second place finds the entry the first made.
        KeptEntry*& k = found[i];
        // If nothing was kept under this number, this makes a blank entry, which is not eligible
        // and has no signature, so it adds neither a window nor a hash part.
        if (!k) k = &kept_[update->windows[i].window];
        out.push_back({&k->entry, k->entry.signature, k->entry.eligible});
    }
    // The windows no longer listed are forgotten once they outnumber the listed ones.
    if (kept_.size() > 2 * out.size() + 64) {
        // With 10 windows listed, this starts at the 85th kept entry. Only entries of unlisted
        // windows go, so the pointers in `found` and in the rows stay good; the old `lastFound_`
        // may not, and is replaced just below.
        std::vector<uint32_t> listed;
        listed.reserve(update->windows.size());
        for (const auto& s : update->windows)
            listed.push_back(s.window);
        std::sort(listed.begin(), listed.end());
        std::erase_if(kept_, [&](const auto& kv) {
            return !std::binary_search(listed.begin(), listed.end(), kv.first);
        });
    }
    lastStamps_ = std::move(update->windows);
    lastFound_ = std::move(found);
    lastLookEntries_ = entriesHash(out, [](const LookRow& row) { return row.signature; });
    return out;
}

void WindowEnumerator::reuse(std::vector<WindowInfo>&& windows) const {
    // The windows of the last snapshot made are found in the order they were made in, past those a
    // stage took out; an older snapshot's windows only lend their storage.
    spareSerials_.assign(windows.size(), 0);
    // Moving a vector keeps its storage address, so the address tells whether this is the last
    // snapshot made. For any other list the serials stay 0, which matches no eligible entry.
    if (!windows.empty() && windows.data() == madeData_) {
        size_t k = 0;
        for (size_t i = 0; i < windows.size(); ++i) {
            // If 5, 6, 7 were made and 5, 7 come back, 6 is stepped over and 7 gets the third
            // serial. An id that is not found ends the matching, and the windows from there on are
            // copied next time.
            while (k < madeIDs_.size() && madeIDs_[k] != windows[i].windowID)
                ++k;
            if (k == madeIDs_.size()) break;
            spareSerials_[i] = madeSerials_[k++];
        }
    }
    // The storage will be used again, so its address must not identify this snapshot a second
    // time.
    madeData_ = nullptr;
    spare_ = std::move(windows);
}

std::vector<DisplayAssignment::DisplayRect>
WindowEnumerator::placements(const std::vector<DisplayInfo>& displays) const {
    std::vector<DisplayAssignment::DisplayRect> pairs;
    pairs.reserve(displays.size());
    for (const auto& d : displays)
        pairs.push_back({d.displayID, d.bounds});
    // A window keeps the display it was placed on while the displays stay as they were.
    const bool same =
        displaysRevision_ > 0 &&
        std::equal(pairs.begin(), pairs.end(), lastDisplays_.begin(), lastDisplays_.end(),
                   [](const auto& a, const auto& b) { return a.id == b.first && a.rect == b.second; });
    // The first call always takes this branch, even without displays, so the revision is at least
    // 1 afterwards and cannot equal the 0 of an entry not yet placed.
    if (!same) {
        lastDisplays_.clear();
        for (const auto& p : pairs)
            lastDisplays_.emplace_back(p.id, p.rect);
        ++displaysRevision_;
    }
    return pairs;
}

WindowSnapshot WindowEnumerator::makeSnapshot(bool normalAppsOnly,
                                              const std::optional<PlistValue>& rawWindows) const {
    // The displays come first because `placements` sets the revision that `windowsOf` checks
    // entries against. If the window list then cannot be had, the snapshot still carries the
    // displays.
    auto [displays, method] = currentDisplays();
    const auto pairs = placements(displays);
    WindowSnapshot snapshot;
    snapshot.displays = std::move(displays);
    snapshot.dockDetection = method;

    // Given entries are read as they come; the window server's through what is kept.
    std::vector<ReadEntry> given;
    std::optional<std::vector<LookRow>> entries;
    if (rawWindows) {
        const auto* list = rawWindows->asArray();
        if (!list) return snapshot;
        given.reserve(list->size());
        entries.emplace();
        for (const auto& value : *list) {
            given.push_back(read(value));
            given.back().serial = ++serials_;
        }
        // The rows point into `given`, so they are made once it has stopped growing. This path
        // leaves the kept entries and the last look's signature alone.
        for (auto& r : given)
            entries->push_back({&r, r.signature, r.eligible});
    } else {
        entries = currentEntries();
        if (!entries) return snapshot;
    }
    snapshot.windows = windowsOf(*entries, normalAppsOnly, pairs);
    return snapshot;
}

WindowEnumerator::Owner WindowEnumerator::owner(int32_t pid, bool normalAppsOnly, Apps& apps) const {
    static const std::optional<std::string> noBundle;
    auto found = apps.find(pid);
    // An answer of no app is remembered as well, so a pid is asked about at most once per
    // snapshot.
    if (found == apps.end()) found = apps.emplace(pid, workspace_.runningApplication(pid)).first;
    const auto& app = found->second;
    Owner o;
    o.wanted = !normalAppsOnly || (app && app->activationPolicy == Platform::ActivationPolicy::regular);
    o.bundle = app ? &app->bundleID : &noBundle;
    AppBundle& b = bundles_[pid];
    // The test for 0 matters for an app without a bundle id: it equals a fresh record's empty id,
    // and would otherwise keep revision 0, the mark of entries not yet filled in.
    if (b.revision == 0 || b.bundleID != *o.bundle) {
        b.bundleID = *o.bundle;
        b.revision = ++serials_;
    }
    b.snapshot = snapshots_;
    o.bundleRevision = b.revision;
    return o;
}

std::vector<WindowInfo>
WindowEnumerator::windowsOf(const std::vector<LookRow>& rows, bool normalAppsOnly,
                            const std::vector<DisplayAssignment::DisplayRect>& pairs) const {
    const uint64_t number = ++snapshots_;
    // The last snapshot's windows, given back: those unchanged are moved over, found where they were.
    std::vector<WindowInfo> last = std::exchange(spare_, {});
    const std::vector<uint64_t> lastSerials = std::exchange(spareSerials_, {});
    size_t cursor = 0;
    // Equal serials mean equal contents, so the old window can be moved instead of copied. A miss
    // leaves the cursor where it was, and the caller copies from the entry.
    const auto takeOver = [&](const ReadEntry& r) -> WindowInfo* {
        const size_t end = std::min(last.size(), cursor + resyncReach);
        for (size_t at = cursor; at < end; ++at)
            if (lastSerials[at] == r.serial) {
                cursor = at + 1;
                return &last[at];
            }
        return nullptr;
    };
    std::vector<WindowInfo> windows = std::exchange(scratch_, {});
    windows.clear();
    madeIDs_.clear();
    madeSerials_.clear();

    Apps apps;
    // Windows come in runs of one owner: its app is asked for once a run.
    std::optional<int32_t> pid;
    Owner o;
    for (const LookRow& row : rows) {
        if (!row.eligible) continue;
        ReadEntry& r = *row.entry;
        if (pid != r.owner) o = owner(*(pid = r.owner), normalAppsOnly, apps);
        if (!o.wanted) continue;
        if (r.placedFor != displaysRevision_) {
            const auto displayID = DisplayAssignment::display(r.window.frame, pairs);
            r.onDisplay = displayID.has_value();
            // The serial changes only with the display id. After a change of displays, a window
            // still on display 1 keeps its serial and can be moved over. `onDisplay` tells a
            // window on no display from one whose display id is 0.
            if (r.window.displayID != displayID.value_or(0)) r.serial = ++serials_;
            r.window.displayID = displayID.value_or(0);
            r.placedFor = displaysRevision_;
        }
        if (!r.onDisplay) continue;
        if (r.bundleRevision != o.bundleRevision) {
            r.window.bundleID = *o.bundle;
            r.bundleRevision = o.bundleRevision;
            r.serial = ++serials_;
        }
        if (WindowInfo* same = takeOver(r))
            windows.push_back(std::move(*same));
        else
            windows.push_back(r.window);
        madeIDs_.push_back(r.window.windowID);
        madeSerials_.push_back(r.serial);
    }
    // Owners that listed no window for a while are forgotten.
    if (bundles_.size() > 2 * apps.size() + 64)
        std::erase_if(bundles_, [&](const auto& kv) { return kv.second.snapshot != number; });
    // What a far longer look left behind is given back.
    if (windows.capacity() > 4 * windows.size() + 64) windows.shrink_to_fit();
    // Clearing keeps the capacity, so two buffers take turns: one holds the snapshot in use, the
    // other waits as `scratch_`.
    last.clear();
    scratch_ = std::move(last);
    // Noted after the possible shrink, which may move the storage; returning the vector does not.
    madeData_ = windows.data();
    return windows;
}

std::optional<uint64_t> WindowEnumerator::signaturePart(const Platform::WindowSignatureEntry& e) {
    SignatureHasher h;
    // An entry that is no dictionary reads as all fields missing: layer 0, number and pid 0.
    if (!e.isEntry) {
        for (int i = 0; i < 3; ++i)
            h.add(int64_t{0});
        return static_cast<uint64_t>(h.value());
    }
    const int64_t layer = PlistNumbers::exact<int64_t>(e.layer).value_or(0);
    if (layer != 0 && layer != -1) return std::nullopt;
    h.add(PlistNumbers::exact<int64_t>(e.number).value_or(0));
    h.add(PlistNumbers::exact<int64_t>(e.ownerPID).value_or(0));
    h.add(layer);
    if (e.bounds) {
        // Fractions are cut off, so a move from 10.2 to 10.7 leaves the hash as it was.
        h.add(PlistNumbers::truncated(e.bounds->x));
        h.add(PlistNumbers::truncated(e.bounds->y));
        h.add(PlistNumbers::truncated(e.bounds->width));
        h.add(PlistNumbers::truncated(e.bounds->height));
    }
    return static_cast<uint64_t>(h.value());
}

template <class Entries, class Part>
uint64_t WindowEnumerator::entriesHash(const Entries& entries, Part part) {
    SignatureHasher h;
    for (const auto& e : entries)
        if (const std::optional<uint64_t> p = part(e)) h.add(*p);
    return static_cast<uint64_t>(h.value());
}

int64_t WindowEnumerator::withFrontmost(uint64_t entries) const {
    SignatureHasher h;
    h.add(entries);
    if (auto front = workspace_.frontmostApplication()) {
        // The leading 1 or 0 keeps an app with pid 0 apart from no frontmost app at all.
        h.add(int64_t{1});
        h.add(int64_t{front->pid});
    } else {
        h.add(int64_t{0});
    }
    return h.value();
}

int64_t WindowEnumerator::quickSignature() const {
    // The light query: the tick must stay far cheaper than a full look.
    const auto entries = windowServer_.windowSignatures(listOptions);
    static const std::vector<Platform::WindowSignatureEntry> none;
    // A list that could not be read hashes like an empty one, unlike `lastLookSignature()`, which
    // then gives none.
    return withFrontmost(entriesHash(entries ? *entries : none, &WindowEnumerator::signaturePart));
}

std::optional<int64_t> WindowEnumerator::lastLookSignature() const {
    if (!lastLookEntries_) return std::nullopt;
    return withFrontmost(*lastLookEntries_);
}
