#pragma once
#include <cstdint>
#include <string>

#include "Base/Geometry.h"

/// One card of a window preview: a window of the hovered app and the label under its picture.
struct PreviewCard {
    uint32_t windowID = 0;
    int32_t ownerPID = 0;
    std::string label;
    Size size; // the window's frame size in points; 0 x 0 for a minimized window without a frame
    bool isMinimized = false;

    bool operator==(const PreviewCard&) const = default;
};
