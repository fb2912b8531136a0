#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "Base/Geometry.h"

namespace Platform::X11 {

/// The room a window keeps clear along the edges of the whole screen (_NET_WM_STRUT_PARTIAL, or the
/// older _NET_WM_STRUT), as whatever client set it wrote it.
struct Strut {
    enum Edge { left, right, top, bottom };
    /// The first and last pixel of the stretch of an edge that is kept: y on the left and right
    /// edges, x on the top and bottom ones.
    struct Span {
        uint32_t first = 0, last = 0;
        bool operator==(const Span&) const = default;
    };
    /// How far in from each edge, in pixels, by `Edge`.
    std::array<uint32_t, 4> widths{};
    /// The stretch of each edge kept, by `Edge`; none (the older property): the whole edge.
    std::optional<std::array<Span, 4>> spans;
    bool operator==(const Strut&) const = default;
};

/// A window that keeps room, where it stands (root coordinates).
struct StrutWindow {
    uint32_t id = 0;
    Rect frame;
    Strut strut;
    bool operator==(const StrutWindow&) const = default;
};

/// Which part of a monitor the windows that keep room along the screen's edges leave free, reckoned
/// per monitor as taskbars do: a window's room counts on the monitors it stands on.
namespace StrutRules {

/// The room a window keeps, from the 32-bit items of its two properties: the partial one when it
/// has its twelve, else the older one when it has its four. None when neither keeps any room.
std::optional<Strut> read(const std::optional<std::vector<uint32_t>>& partial,
                          const std::optional<std::vector<uint32_t>>& plain);

/// What of `monitor` the `windows` leave free; `screen` is the size of the whole screen, whose
/// edges the room counts from. A room that would leave nothing of the monitor is not taken.
Rect visibleFrame(const Rect& monitor, const Size& screen, const std::vector<StrutWindow>& windows);

/// `visible` where it leaves at least `least` of `monitor` across each axis. On an axis where it
/// leaves less (a window that claims nearly all of the monitor, which some managers cap and others
/// believe), the monitor's stretch that the manager's `workarea` leaves when that is `least` or
/// more, else the monitor's own: what is left must hold a bar.
Rect leavingAtLeast(const Rect& visible, const Rect& monitor, const std::optional<Rect>& workarea,
                    double least);

} // namespace StrutRules

} // namespace Platform::X11
