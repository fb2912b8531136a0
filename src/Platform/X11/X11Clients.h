#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Platform/X11/StrutRules.h"

namespace Platform::X11 {

/// One managed window as the window manager describes it.
struct X11Client {
    // What every listing asks of every window comes first, within one cache line.
    uint32_t id = 0;
    int32_t pid = 0;
    /// The desktop index; -1 on every desktop.
    int64_t desktop = 0;
    bool viewable = false;
    /// What the desktop makes of the process, types and states: worked out once, when they are read,
    /// since every listing asks it of every window.
    struct Traits {
        /// A window of an app's own: a process with one is an app.
        bool appWindow = false;
        /// An app's window that taskbars list (it does not ask to be left out of them): an app with
        /// one is a normal app, one whose windows are all left out an accessory.
        bool inTaskbar = false;
        bool minimized = false;
        bool sticky = false;
        int64_t layer = 0;
        bool operator==(const Traits&) const = default;
    };
    Traits traits;
    /// When the desktop last gave the window's window-list entry a new revision (0: never). It says
    /// when the entry was revised, not what the window is: clients alike are equal whatever theirs.
    struct EntryRevision {
        uint64_t value = 0;
        bool operator==(const EntryRevision&) const { return true; }
    };
    EntryRevision revision;
    std::optional<std::string> title;
    std::string wmInstance, wmClass, appID;
    /// The client area in root coordinates (y down from the top left of the whole screen).
    Rect clientRect;
    /// The decorations around it: left, right, top, bottom.
    uint32_t extents[4] = {0, 0, 0, 0};
    std::vector<uint32_t> types;
    std::vector<uint32_t> states;
    /// The room it keeps along the screen's edges, as a panel does.
    std::optional<Strut> strut;
    bool operator==(const X11Client&) const = default;
    Rect frame() const {
        return Rect{clientRect.x - extents[0], clientRect.y - extents[2],
                    clientRect.width + extents[0] + extents[1], clientRect.height + extents[2] + extents[3]};
    }
};

} // namespace Platform::X11
