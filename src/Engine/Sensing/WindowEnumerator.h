#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/Geometry.h"
#include "Base/PlistValue.h"
#include "Engine/Rules/DisplayAssignment.h"
#include "Model/DisplayInfo.h"
#include "Model/DockDetectionMethod.h"
#include "Model/WindowInfo.h"
#include "Model/WindowSnapshot.h"
#include "Platform/Defaults.h"
#include "Platform/Screens.h"
#include "Platform/WindowServer.h"
#include "Platform/Workspace.h"

/// Turns the window server's view of the desktop into a snapshot: the active displays (with the one
/// holding the system Dock marked), and the on-screen windows that can belong on a bar, each assigned
/// to a display. Keeps each window's entry as last read between looks, and reads again only the
/// entries of windows that came or changed: a look among many windows costs what changed. Main thread.
class WindowEnumerator {
  public:
    struct Displays {
        std::vector<DisplayInfo> displays;
        DockDetectionMethod dockDetection = DockDetectionMethod::fallbackMainDisplay;
    };

    /// `dockDefaults` is the system Dock's preference domain, absent when it cannot be opened.
    WindowEnumerator(Platform::WindowServer& windowServer, Platform::Screens& screens,
                     Platform::Workspace& workspace, std::shared_ptr<const Platform::Defaults> dockDefaults);

    Displays currentDisplays() const;
    /// Windows of layer 0 or -1, at least 50×50 pt, not fully transparent, of regular apps when
    /// `normalAppsOnly`, on some display. `rawWindows` replaces the window server's list when given.
    /// The skipped and minimized lists stay empty.
    WindowSnapshot makeSnapshot(bool normalAppsOnly,
                                const std::optional<Platform::PlistValue>& rawWindows = std::nullopt) const;
    /// A cheap hash of the frontmost app and every on-screen layer 0 or -1 window's number, owner,
    /// layer and whole-point bounds; equal for equal input within one run.
    int64_t quickSignature() const;
    /// `quickSignature()` of the window list as the last look read it, with the frontmost app asked
    /// now; none before a look of the window server's list or when its list could not be read.
    std::optional<int64_t> lastLookSignature() const;

    /// Takes back the windows of a snapshot its user is done with: the next snapshot takes over those
    /// that did not change rather than copying them. Windows may have been taken out of the list;
    /// those left must be as made.
    void reuse(std::vector<WindowInfo>&& windows) const;

    /// The Dock's edge: the domain's "orientation" text, "bottom" when there is none.
    std::string dockOrientation() const;

    static constexpr double minimumSide = 50.0;
    static constexpr const char* unknownOwner = "<unknown>";
    /// On-screen windows without desktop elements.
    static constexpr uint32_t listOptions =
        Platform::WindowListOption::onScreenOnly | Platform::WindowListOption::excludeDesktopElements;

  private:
    /// What one entry adds to the quick signature (its fields that count, hashed); none for an
    /// entry of another layer, which adds nothing.
    static std::optional<uint64_t> signaturePart(const Platform::WindowSignatureEntry& entry);
    /// The entries' parts folded in order; the signature adds the frontmost app to it.
    template <class Entries, class Part> static uint64_t entriesHash(const Entries& entries, Part part);
    int64_t withFrontmost(uint64_t entries) const;

    /// What a snapshot takes from one window-list entry; `eligible` is false for a window that
    /// cannot be on a bar whatever else holds (its layer, size or opacity). `window` holds what the
    /// entry says (its number, owner, title and frame); its bundle id and display are the look's.
    struct ReadEntry {
        // What each look asks of an entry comes first, together: a look among thousands of windows
        // touches little more of each.
        bool eligible = false;
        bool onDisplay = false;
        // The displays (by `displaysRevision_`) `window.displayID` was found on; 0 before the first.
        uint64_t placedFor = 0;
        // The owner's bundle id `window` holds, by its `AppBundle::revision`; 0 before the first.
        uint64_t bundleRevision = 0;
        // Tells this `window` apart from every other one made: a new number each time it changes.
        uint64_t serial = 0;
        int32_t owner = 0; // `window.ownerPID`
        std::optional<uint64_t> signature;
        WindowInfo window;
    };
    struct KeptEntry {
        uint64_t revision = 0;
        ReadEntry entry;
    };
    /// How far past where the last look's list was left a window is looked for in it: as many
    /// windows as may have gone at one place between two looks without a lookup each.
    static constexpr size_t resyncReach = 16;
    /// An owner's bundle id as the windows hold it; a new revision each time it changes.
    struct AppBundle {
        std::optional<std::string> bundleID;
        uint64_t revision = 0;
        uint64_t snapshot = 0; // the last that listed a window of it
    };
    static ReadEntry read(const Platform::PlistValue& value);
    /// One listed window of a look: its entry, with what each pass over the list asks of it copied
    /// beside it, so that the passes run through one compact list instead of the kept entries.
    struct LookRow {
        ReadEntry* entry = nullptr;
        std::optional<uint64_t> signature;
        bool eligible = false;
    };
    /// The window list front to back, each entry read anew or kept from the last look; none when the
    /// window server gave no answer.
    std::optional<std::vector<LookRow>> currentEntries() const;
    /// The kept entry of a window the window server lists now, if its stamp is the one kept.
    KeptEntry* knownEntry(const Platform::WindowStamp& stamp) const;
    /// The displays as windows are placed on them; a new `displaysRevision_` when they changed.
    std::vector<DisplayAssignment::DisplayRect> placements(const std::vector<DisplayInfo>& displays) const;
    /// What a snapshot needs of a window's owner: whether its windows are wanted, and its bundle id.
    struct Owner {
        bool wanted = false;
        const std::optional<std::string>* bundle = nullptr;
        uint64_t bundleRevision = 0;
    };
    using Apps = std::unordered_map<int32_t, std::optional<Platform::RunningApp>>;
    Owner owner(int32_t pid, bool normalAppsOnly, Apps& apps) const;
    /// The snapshot's windows of a look's rows, made in the storage of the last snapshot given back.
    std::vector<WindowInfo> windowsOf(const std::vector<LookRow>& rows, bool normalAppsOnly,
                                      const std::vector<DisplayAssignment::DisplayRect>& pairs) const;

    Platform::WindowServer& windowServer_;
    Platform::Screens& screens_;
    Platform::Workspace& workspace_;
    std::shared_ptr<const Platform::Defaults> dockDefaults_;
    // A memo of the window server's answers: snapshots are what reading every entry would give.
    mutable std::unordered_map<uint32_t, KeptEntry> kept_;
    // The hash of the entries the last look of the window server's list read.
    mutable std::optional<uint64_t> lastLookEntries_;
    // The last look's list, walked beside the next: a window kept in place is found without a lookup.
    mutable std::vector<Platform::WindowStamp> lastStamps_;
    mutable std::vector<KeptEntry*> lastFound_;
    mutable size_t cursor_ = 0;
    // The displays the windows were last placed on, and the look that last saw them change.
    mutable std::vector<std::pair<uint32_t, Rect>> lastDisplays_;
    mutable uint64_t displaysRevision_ = 0;
    mutable std::unordered_map<int32_t, AppBundle> bundles_;
    mutable uint64_t serials_ = 0; // the last serial or bundle revision given
    mutable uint64_t snapshots_ = 0;
    // The last snapshot made: its windows' ids and serials in order, and where its windows lie.
    mutable std::vector<uint32_t> madeIDs_;
    mutable std::vector<uint64_t> madeSerials_;
    mutable const WindowInfo* madeData_ = nullptr;
    // The windows of that snapshot, given back, and their serials (0 where not known): the next
    // snapshot takes over those that did not change instead of copying them.
    mutable std::vector<WindowInfo> spare_;
    mutable std::vector<uint64_t> spareSerials_;
    // Storage of the snapshot before, emptied, for the next one to be made in.
    mutable std::vector<WindowInfo> scratch_;
};
