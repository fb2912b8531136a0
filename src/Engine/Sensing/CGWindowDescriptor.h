#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "Base/Geometry.h"

/// What the window matcher knows of a window-server window (frame in global coordinates, y down).
struct CGWindowDescriptor {
    uint32_t id = 0;
    Rect frame;
    std::optional<std::string> title;

    bool operator==(const CGWindowDescriptor&) const = default;
};
