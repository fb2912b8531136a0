#pragma once
// The tests' view of the frame state the placement keeps for each bar.
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/Placement/BarPlacementState.h"
#include "UI/Bar/Placement/SnapOverlayPanel.h"

struct BarPlacementProbe {
    /// The frame the program set last, which any other move goes back to.
    static Rect lastApplied(BarPlacement& p, const Bar& bar) { return p.state(bar).lastApplied; }
    /// The snap overlay shown while the person drags the bar; null otherwise.
    static const SnapOverlayPanel* snapOverlay(BarPlacement& p, const Bar& bar) {
        return p.state(bar).snapOverlay.get();
    }
    /// As while the person drags the bar, without a drag.
    static void setMovedByPerson(BarPlacement& p, const Bar& bar, bool moved) {
        p.state(bar).movedByPerson = moved;
    }
    /// Whether the placement still keeps any state for the bar.
    static bool keeps(const BarPlacement& p, const Bar& bar) { return p.findState(bar) != nullptr; }
};
