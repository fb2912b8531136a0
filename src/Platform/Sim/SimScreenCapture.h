#pragma once
#include <memory>

#include "Base/Lifetime.h"
#include "Platform/RunLoop.h"
#include "Platform/ScreenCapture.h"

namespace Platform::Sim {

class SimDesktop;

/// Capture over the simulated world. A picture is generated: a fill derived from the window id
/// with the title drawn on it, at the asked size. Answers arrive on a later run-loop turn; an
/// app's `capture` behaviour makes its windows slow, hanging (never answered) or failing.
class SimScreenCapture final : public ScreenCapture {
  public:
    SimScreenCapture(SimDesktop& desk, RunLoop& loop);

    bool hasAccess() const override;
    bool requestAccess() override;
    void shareableContent(ContentCompletion completion) override;
    void captureWindow(uint32_t windowID, int pixelWidth, int pixelHeight, WindowCaptureOptions options,
                       ImageCompletion completion) override;
    void captureDisplay(uint32_t displayID, Rect sourceRect, int pixelWidth, int pixelHeight,
                        ImageCompletion completion) override;

    /// The colour (opaque ARGB) a window's pictures are filled with.
    static uint32_t fillColour(uint32_t windowID);
    /// The generated picture of a window (also used for a display, with its id).
    static ImageRef picture(uint32_t id, const std::string& title, int pixelWidth, int pixelHeight);

    /// How many captures were asked for, answered or not.
    int captureCount() const { return captures_; }

  private:
    void answer(double delay, ImageCompletion completion, ImageRef image);

    SimDesktop& desk_;
    RunLoop& loop_;
    Lifetime<SimScreenCapture> alive_{this};
    int captures_ = 0;
};

} // namespace Platform::Sim
