#pragma once
#include <memory>

#include "Base/Geometry.h"

class GlassBackgroundView;
namespace Platform {
class PanelHost;
class PanelWindow;
} // namespace Platform

/// The small "PREVIEW" tag beside a sample bar, so nobody mistakes the setup flow's sample bars for
/// real ones. Lets every click through.
class SamplePreviewLabelPanel {
  public:
    static constexpr double width = 78;
    static constexpr double height = 18;

    SamplePreviewLabelPanel(Platform::PanelHost& host, bool glass);
    ~SamplePreviewLabelPanel();
    SamplePreviewLabelPanel(const SamplePreviewLabelPanel&) = delete;
    SamplePreviewLabelPanel& operator=(const SamplePreviewLabelPanel&) = delete;

    void setGlass(bool on);
    Platform::PanelWindow& window() { return *window_; }

  private:
    std::unique_ptr<Platform::PanelWindow> window_;
    GlassBackgroundView* background_ = nullptr; // owned by the panel's widget
};
