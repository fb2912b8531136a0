#pragma once
#include "Base/Geometry.h"
#include "Model/SnapPosition.h"

/// The system Dock once its rectangle has settled: its list's frame (global, y up, whole points) and
/// the edge it stands on.
struct DockPlacement {
    Rect rect;
    BarEdge edge = BarEdge::bottom;

    bool operator==(const DockPlacement&) const = default;
};
