#pragma once
#include <cstdint>
#include <vector>

#include "Base/Geometry.h"
#include "Model/DisplayInfo.h"
#include "Model/WindowSnapshot.h"

/// The part of a window snapshot that the bars depend on. Titles, owner names, bundle ids, the
/// front-to-back order, minimized frames and order values, skipped windows and the Dock detection
/// method are left out, so that changes in them never rebuild the bars.
namespace SnapshotChange {

struct Win {
    uint32_t windowID = 0;
    int32_t ownerPID = 0;
    uint32_t displayID = 0;
    Rect frame;
    bool operator==(const Win&) const = default;
};

struct Mini {
    uint32_t windowID = 0;
    int32_t ownerPID = 0;
    uint32_t displayID = 0;
    bool operator==(const Mini&) const = default;
};

struct Relevant {
    std::vector<DisplayInfo> displays; // as in the snapshot, in order
    std::vector<Win> windows;          // stably sorted by window id
    std::vector<Mini> minimized;       // stably sorted by window id
    bool operator==(const Relevant&) const = default;
};

Relevant relevant(const WindowSnapshot& snapshot);

} // namespace SnapshotChange
