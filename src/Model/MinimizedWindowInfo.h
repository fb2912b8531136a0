/*
 * Holds what is known of one minimized window and compares two such records field by field, with
 * texts matched by characters.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "Base/Geometry.h"
#include "Model/CanonicalText.h"

/// One minimized window, as the minimized-window finder knows it.
struct MinimizedWindowInfo {
    uint32_t windowID = 0;
    int32_t ownerPID = 0;
    std::string ownerName;
    std::optional<std::string> bundleID;
    std::optional<std::string> title;
    std::optional<Rect> frame; // last known bounds
    uint32_t displayID = 0;
    std::optional<int64_t> minimizedOrder; // larger means minimized later

    // A title that differs only in how its accents are composed is no change, but a new frame or
    // order is. An absent title differs from an empty one.
    bool operator==(const MinimizedWindowInfo& o) const {
        return windowID == o.windowID && ownerPID == o.ownerPID &&
               CanonicalText::equal(ownerName, o.ownerName) && CanonicalText::equal(bundleID, o.bundleID) &&
               CanonicalText::equal(title, o.title) && frame == o.frame && displayID == o.displayID &&
               minimizedOrder == o.minimizedOrder;
    }
};
