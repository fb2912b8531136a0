#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Base/Geometry.h"
#include "Platform/X11/StrutRules.h"
#include "Platform/X11/X11EventIntake.h"

namespace Platform::X11 {

class Connection;

/// One monitor: RandR's "monitor" (a region of the root window the user sees as one display).
struct X11Monitor {
    uint32_t id = 0;
    std::string name;
    /// Root coordinates.
    Rect bounds;
    bool primary = false;
    std::string uuid;
    bool operator==(const X11Monitor&) const = default;
};

/// What the window manager and the server tell of the root, as last read. Refreshed by events only.
struct X11Root {
    bool wmCompliant = false;
    std::string wmName;
    /// Bottom to top.
    std::vector<uint32_t> stacking;
    uint32_t activeWindow = 0;
    int64_t currentDesktop = 0;
    int64_t desktopCount = 1;
    /// The primary monitor first.
    std::vector<X11Monitor> monitors;
    /// The whole screen's size, whose edges the windows' room counts from.
    Size screenSize;
    /// The current desktop's work area: one rectangle for all monitors together.
    std::optional<Rect> workarea;
    /// The windows outside the client listing that keep room (the manager's own panels).
    std::vector<StrutWindow> outsideStruts;
    /// What of each monitor the windows that keep room leave free, by monitor; root coordinates.
    std::vector<Rect> visibleFrames;
};

/// The root's state: the window manager and whether it will do, the stacking of its clients, the
/// active window, the desktops, the monitors, the work area, the panels of the manager's own that
/// keep room, and what of each monitor is left free. It reads the parts it is told to read; which
/// those are is for the events to say. Its model is guarded by its owner.
class X11RootState {
  public:
    /// The most desktops the model believes in: window managers keep a few dozen, and any client may
    /// write the count on the root.
    static constexpr int64_t maxDesktops = 64;

    /// The root's properties of some parts, as read; none for a part not asked for.
    struct Properties {
        /// The parts asked for (`X11RootPart`s).
        uint32_t parts = 0;
        std::optional<std::vector<uint32_t>> stacking, active, current, count, workarea;
        /// The manager's, when asked for.
        bool compliant = false;
        std::string wmName;
        uint32_t checkWindow = 0;
        /// The request that read each part (by bit), where every read of it was answered.
        std::optional<uint32_t> answeredAt[5];
    };
    /// What taking in a read changed.
    struct Change {
        /// Whether the stacking was read, and the one the windows were last brought in line with
        /// (none the first time once started).
        bool stackingRead = false;
        std::vector<uint32_t> stackingWas;
        /// The desktop switched or another manager came: every window's place is read again.
        bool everyWindow = false;
    };
    struct Monitors {
        std::vector<X11Monitor> list;
        Size screen;
    };
    /// The windows near the root, outside the clients, that keep room: those shown, where they stand,
    /// and every window whose change may change them (they and the frames they sit in).
    struct Outside {
        std::vector<StrutWindow> shown;
        std::set<uint32_t> heard;
    };

    explicit X11RootState(Connection& x) : x_(x) {}

    // Reading (main thread, no model lock).
    /// Asks the server for the root's `parts` (`X11RootPart`s; the desktops' bring the work area
    /// along) and, with the manager's, checks it.
    Properties ask(uint32_t parts);
    Monitors askMonitors();
    /// Looks for the windows that keep room but are no clients (a manager's own taskbar), outside
    /// `clients`, and hears their changes from now on.
    Outside askOutside(const std::unordered_set<uint32_t>& clients);

    // The model (guarded by the owner).
    const X11Root& model() const { return model_; }
    /// Takes in what `ask` read; `started`: the windows are followed (else only the root is).
    Change apply(Properties&& r, bool started);
    void setMonitors(Monitors&& monitors);
    void setOutside(std::vector<StrutWindow> shown) { model_.outsideStruts = std::move(shown); }
    /// Works out each monitor's visible frame from the windows that keep room: those outside the
    /// listing and `clientStruts`.
    void refreshVisibleFrames(const std::vector<StrutWindow>& clientStruts);
    /// Whether the windows outside the listing that keep room are to be looked for again (the work
    /// area or the monitors changed), since the last call.
    bool takeOutsideWanted() { return std::exchange(outsideWanted_, false); }
    /// Bumped whenever the stacking or the current desktop changes.
    uint64_t revision() const { return revision_; }

  private:
    Connection& x_;
    X11Root model_;
    /// Whether the windows were brought in line with the stacking yet (from then on the stacking is
    /// what they were brought in line with).
    bool listedYet_ = false;
    bool outsideWanted_ = false;
    uint64_t revision_ = 0;
};

} // namespace Platform::X11
