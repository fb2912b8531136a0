#pragma once
#include <optional>

#include "Base/Geometry.h"

/// How tall the Settings window is: as tall as its pane, within limits taken from its screen. All
/// frames are global with y up; the window keeps its top edge and grows or shrinks at the bottom.
namespace SettingsWindowFit {

inline constexpr double width = 520;

struct Input {
    /// The window's frame now.
    Rect frame;
    /// Height of the window above its content (toolbar and title).
    double chrome = 0;
    /// Height the pane's content wants.
    double fitHeight = 0;
    /// The visible frame of the window's screen; none without a screen.
    std::optional<Rect> visible;
};

/// The frame the window should have; the same frame when nothing needs to change.
Rect frame(const Input& in);
/// Whether two frames differ by more than half a point anywhere, so repeated fits settle.
bool differs(const Rect& a, const Rect& b);

} // namespace SettingsWindowFit
