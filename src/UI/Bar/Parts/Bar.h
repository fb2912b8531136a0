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
    SnapPosition position;
    /// Slides in flight.
    int animating = 0;
    std::unique_ptr<SamplePreviewLabelPanel> previewLabel;
    std::vector<Platform::ObserverToken> labelObservers;
};
