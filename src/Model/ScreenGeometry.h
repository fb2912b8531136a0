#pragma once
#include <cstdint>

#include "Base/Geometry.h"

/// One screen as the Dock display detector sees it, in global screen coordinates (y up).
struct ScreenGeometry {
    uint32_t displayID = 0;
    Rect frame;        // the whole screen
    Rect visibleFrame; // without the menu bar and the Dock

    bool operator==(const ScreenGeometry&) const = default;
};
