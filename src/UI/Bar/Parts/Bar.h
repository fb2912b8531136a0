#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "Base/Geometry.h"
#include "Base/ObserverToken.h"
#include "Model/SnapPosition.h"
#include "Platform/RunLoop.h"

class DockPanel;
class SamplePreviewLabelPanel;
class SnapOverlayPanel;

/// The coordinator's record of one bar: its panel and where and how it stands. One per panel; the
/// coordinator keeps it in its `BarSet` for as long as the panel lives.
class Bar {
  public:
    Bar(int seq, std::shared_ptr<DockPanel> panel, SnapPosition position);
    ~Bar();
    Bar(const Bar&) = delete;
    Bar& operator=(const Bar&) = delete;

    /// Creation order; of two bars on one desktop the lower survives.
    const int seq;
    const std::shared_ptr<DockPanel> panel;
    /// The panel frame the program set last. Only the person's bar-move gesture takes the bar
    /// elsewhere for good; any other move is put back here.
    Rect lastApplied;
    SnapPosition position;
    /// Slides in flight.
    int animating = 0;
    /// The user is dragging the bar, until it settles on a snap position.
    bool userMoved = false;
    Platform::ScopedCancellable settleWork;
    /// The last frame someone else gave the panel, the frame it was put back to and how often in a
    /// row: a window manager that insists is left alone rather than fought forever.
    Rect refusedFrame;
    Rect putBackTarget;
    int putBacks = 0;
    std::unique_ptr<SamplePreviewLabelPanel> previewLabel;
    std::unique_ptr<SnapOverlayPanel> snapOverlay;
    std::vector<Platform::ObserverToken> labelObservers;
};
