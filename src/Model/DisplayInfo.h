#pragma once
#include <cstdint>
#include <string>

#include "Base/Geometry.h"
#include "Model/CanonicalText.h"

/// One active display. `bounds` are in the window server's global space (y down).
struct DisplayInfo {
    uint32_t displayID = 0;
    std::string name; // "Display <id>" when no screen matches the id
    Rect bounds;
    bool isDockDisplay = false;

    bool operator==(const DisplayInfo& o) const {
        return displayID == o.displayID && CanonicalText::equal(name, o.name) && bounds == o.bounds &&
               isDockDisplay == o.isDockDisplay;
    }
};
