#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Platform/NotificationCenter.h"

namespace Platform {

/// One screen as the application framework describes it. Frames are global with the origin at the
/// bottom left of the primary screen and y growing upwards.
struct ScreenInfo {
    /// The window server's display id ("screen number"); absent for a screen that reports none.
    std::optional<uint32_t> displayID;
    std::string name;
    Rect frame;
    /// The frame less the menu bar and the space the system Dock reserves.
    Rect visibleFrame;
    double scale = 1.0;
    bool operator==(const ScreenInfo&) const = default;
};

/// The screens attached now.
class Screens {
  public:
    /// Posted on `notificationCenter()` when screens are added, removed, moved or resized.
    static constexpr const char* didChangeScreenParameters = "Screens.didChangeScreenParameters";
    /// The least of a screen a visible frame should leave across each axis: room for the thickest
    /// bar with its inset on both sides. A desktop does not honour room that other programs keep
    /// beyond that, as no bar would fit in what is left.
    static constexpr double leastVisibleExtent = 104;

    virtual ~Screens() = default;
    /// The screens; the first is the primary one, whose bottom-left corner is the global origin.
    virtual std::vector<ScreenInfo> screens() const = 0;
    virtual NotificationCenter& notificationCenter() = 0;

    /// Converts between the y-up space of screens and the y-down space of the window server:
    /// y' = H - y - h, H the primary screen's height. The conversion is its own inverse.
    static Rect flipped(const Rect& r, double primaryHeight) {
        return Rect{r.x, primaryHeight - r.y - r.height, r.width, r.height};
    }
};

} // namespace Platform
