#pragma once
#include <optional>
#include <string>

#include "Base/Geometry.h"

/// What the window matcher knows of an Accessibility window element. Its position is in the same
/// global space as window-server frames and is compared with them directly.
struct AXWindowDescriptor {
    std::optional<Point> position;
    std::optional<Size> size;
    std::optional<std::string> title;

    bool operator==(const AXWindowDescriptor&) const = default;
};
