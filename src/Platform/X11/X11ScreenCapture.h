#pragma once
#include <map>
#include <mutex>
#include <set>

#include "Platform/ScreenCapture.h"

namespace Platform::X11 {

class X11Desktop;

/// Pictures of windows through the Composite extension: a window's frame is redirected when first
/// pictured (automatically, so the server still draws the screen), and a shown window's picture is
/// read from its own pixmap even where others cover it. A minimized window, or one on another
/// desktop, keeps the last picture taken while it showed; without one there is none.
class X11ScreenCapture final : public ScreenCapture {
  public:
    explicit X11ScreenCapture(X11Desktop& desk) : desk_(desk) {}
    void start();

    bool hasAccess() const override { return true; }
    bool requestAccess() override { return true; }
    void shareableContent(ContentCompletion completion) override;
    void captureWindow(uint32_t windowID, int pixelWidth, int pixelHeight, WindowCaptureOptions options,
                       ImageCompletion completion) override;
    void captureDisplay(uint32_t displayID, Rect sourceRect, int pixelWidth, int pixelHeight,
                        ImageCompletion completion) override;

  private:
    /// The window's frame (the manager's parent of the client), or the client itself.
    uint32_t frameOf(uint32_t window);
    ImageRef grab(uint32_t drawable, int x, int y, int width, int height, int pixelWidth, int pixelHeight);

    X11Desktop& desk_;
    bool composite_ = false;
    std::mutex mutex_;
    /// The last picture of each window, full size; bounded by the windows that exist.
    std::map<uint32_t, ImageRef> last_;
    /// Frames redirected so far; the server forgets a redirection with its window.
    std::set<uint32_t> redirected_;
};

} // namespace Platform::X11
