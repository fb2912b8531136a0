/*
 * Ties a window's identity, texts and frame to the reason it was left out; comparing two
 * WindowSnapshot values compares these records in list order through the operator below.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "Base/Geometry.h"
#include "Model/CanonicalText.h"

/// A window left out of a snapshot, kept only for inspection.
struct SkippedWindow {
    uint32_t windowID = 0;
    int32_t ownerPID = 0;
    std::string ownerName;
    std::optional<std::string> title;
    Rect frame;
    std::string reason;

    // Texts compare through CanonicalText::equal; a defaulted operator would use plain string
    // equality instead.
    bool operator==(const SkippedWindow& o) const {
        return windowID == o.windowID && ownerPID == o.ownerPID &&
               CanonicalText::equal(ownerName, o.ownerName) && CanonicalText::equal(title, o.title) &&
               frame == o.frame && CanonicalText::equal(reason, o.reason);
    }
};
