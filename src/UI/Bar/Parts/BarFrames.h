#pragma once
#include <cstdint>
#include <optional>

#include "Base/Geometry.h"
#include "Platform/Screens.h"

class Bar;

/// Where the bars stand: each display's screen, the frame a bar takes when shown, and putting a bar
/// there. The placement keeps them; the other parts read and ask through this.
class BarFrames {
  public:
    virtual std::optional<Platform::ScreenInfo> screen(uint32_t displayID) const = 0;
    /// The frame the bar takes while it shows, whether or not it is hidden now.
    virtual Rect shownFrame(const Bar& bar, const Platform::ScreenInfo& screen) const = 0;
    /// Sets the bar's panel to the frame its position and visibility give.
    virtual void place(Bar& bar, const Platform::ScreenInfo& screen, bool animated) = 0;
    /// The person is moving the bar, until it settles on a snap position.
    virtual bool isMovedByPerson(const Bar& bar) const = 0;

  protected:
    ~BarFrames() = default;
};
