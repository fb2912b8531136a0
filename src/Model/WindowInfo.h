#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "Base/Geometry.h"
#include "Model/CanonicalText.h"

/// One on-screen window. `frame` is in the window server's global space (y down).
struct WindowInfo {
    uint32_t windowID = 0;
    int32_t ownerPID = 0;
    std::string ownerName; // "<unknown>" when the window server gives none
    std::optional<std::string> bundleID;
    std::optional<std::string> title; // never present and empty
    Rect frame;
    uint32_t displayID = 0; // always one of the snapshot's displays

    bool operator==(const WindowInfo& o) const {
        return windowID == o.windowID && ownerPID == o.ownerPID &&
               CanonicalText::equal(ownerName, o.ownerName) && CanonicalText::equal(bundleID, o.bundleID) &&
               CanonicalText::equal(title, o.title) && frame == o.frame && displayID == o.displayID;
    }
};
