#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "Base/Geometry.h"

class QWidget;
namespace Platform {
class PanelHost;
class PanelWindow;
} // namespace Platform

/// The view of the snap overlay: the twelve places a dragged bar can settle at, dashed, and the one
/// it would settle at now, filled. Places are in view coordinates with the origin at the bottom left.
class SnapOverlayView;

/// Shown over a whole screen, just below the bars, while the user drags a bar; lets every click
/// through. One per dragged bar.
class SnapOverlayPanel {
  public:
    explicit SnapOverlayPanel(Platform::PanelHost& host);
    ~SnapOverlayPanel();
    SnapOverlayPanel(const SnapOverlayPanel&) = delete;
    SnapOverlayPanel& operator=(const SnapOverlayPanel&) = delete;

    /// `places` in global coordinates; `highlighted` indexes them.
    void show(const Rect& screenFrame, const std::vector<Rect>& places, std::optional<int> highlighted);
    void close();

    const std::vector<Rect>& places() const;
    std::optional<int> highlighted() const;
    Platform::PanelWindow& window() { return *window_; }

  private:
    std::unique_ptr<Platform::PanelWindow> window_;
    SnapOverlayView* view_ = nullptr; // owned by the panel's widget
};
