#pragma once
#include <cstdint>

/// What the bars keep of the apps from one look to the next: which stand in full screen on a
/// display, and which hidden apps stay on the bars. The cycle keeps them; the other parts read and
/// ask through this.
class BarAppStates {
  public:
    /// Whether the last cycle kept `pid` on the display's bar for a full-screen window.
    virtual bool isFullScreen(int32_t pid, uint32_t displayID) const = 0;
    /// The user brought `pid` back: it is no longer kept as hidden.
    virtual void forgetHidden(int32_t pid) = 0;

  protected:
    ~BarAppStates() = default;
};
