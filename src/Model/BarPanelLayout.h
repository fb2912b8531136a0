#pragma once
#include "Base/Geometry.h"

/// Where a bar panel is put: its window frame (global, y up) and where the full-size bar content sits
/// inside it. The offset is non-zero only while a hidden bar's panel is clipped to the screen.
struct BarPanelLayout {
    Rect panelFrame;
    Point contentOffset;

    bool operator==(const BarPanelLayout&) const = default;
};
