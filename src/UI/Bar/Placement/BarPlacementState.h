#pragma once
#include <memory>

#include "Base/Geometry.h"
#include "Engine/Bar/BarPlacementRules.h"
#include "Platform/RunLoop.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/Placement/SnapOverlayPanel.h"

struct BarPlacement::FrameState {
    /// The panel frame the program set last. Only the person's bar-move gesture takes the bar
    /// elsewhere for good; any other move is put back here.
    Rect lastApplied;
    /// The person is dragging the bar, until it settles on a snap position.
    bool movedByPerson = false;
    Platform::ScopedCancellable settleWork;
    /// The frames someone else gave the panel, and how often in a row it went back from one.
    BarPutBack putBacks;
    std::unique_ptr<SnapOverlayPanel> snapOverlay;
};
