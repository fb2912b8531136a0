#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "Base/Geometry.h"

/// A normal app window of the window server's list (layer 0 or -1), as the rules read it.
struct NormalWindow {
    uint32_t id = 0;
    int32_t pid = 0;
    Rect frame; // global, y down, as the window list reports it
    std::optional<std::string> title;
    bool operator==(const NormalWindow&) const = default;
};
