#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"

namespace Platform {

/// A window that can be captured, as the capture service lists it.
struct CapturableWindow {
    uint32_t windowID = 0;
    /// Global points, origin top left, y down.
    Rect frame;
    std::optional<std::string> title;
    int layer = 0;
    bool isOnScreen = true;
    /// The owning app; absent for windows without one (the desktop picture, system chrome).
    std::optional<int32_t> ownerPID;
    std::optional<std::string> ownerBundleID;
    bool operator==(const CapturableWindow&) const = default;
};

/// A display that can be captured.
struct CapturableDisplay {
    uint32_t displayID = 0;
    /// Global points, origin top left, y down.
    Rect frame;
    bool operator==(const CapturableDisplay&) const = default;
};

/// One answer of the capture service: the on-screen windows (front to back, desktop windows
/// included) and the displays.
struct ShareableContent {
    std::vector<CapturableWindow> windows;
    std::vector<CapturableDisplay> displays;
    bool operator==(const ShareableContent&) const = default;
};

/// How one window is captured.
struct WindowCaptureOptions {
    /// Leave the window's shadow out of the picture.
    bool ignoresShadow = false;
    bool operator==(const WindowCaptureOptions&) const = default;
};

/// Pictures of windows and displays. Every request answers through its completion at most once,
/// on any thread, possibly late, or never (a hung service): callers bound each request by a
/// time-out of their own and drop late answers. Pictures never show the pointer.
class ScreenCapture {
  public:
    using ContentCompletion = std::function<void(std::optional<ShareableContent>)>;
    /// The picture at the asked pixel size, or null on failure.
    using ImageCompletion = std::function<void(ImageRef)>;

    virtual ~ScreenCapture() = default;

    /// Whether this process may capture the screen; never prompts.
    virtual bool hasAccess() const = 0;
    /// Asks for access; the system may prompt. Answers the access as it stands right after.
    virtual bool requestAccess() = 0;

    /// The on-screen windows and the displays; none on failure or without access.
    virtual void shareableContent(ContentCompletion completion) = 0;
    /// One window alone, scaled to `pixelWidth` x `pixelHeight` (each at least 1).
    virtual void captureWindow(uint32_t windowID, int pixelWidth, int pixelHeight,
                               WindowCaptureOptions options, ImageCompletion completion) = 0;
    /// The part `sourceRect` (points in the display's own space, origin top left, y down) of a
    /// display, with every window on it, scaled to `pixelWidth` x `pixelHeight`.
    virtual void captureDisplay(uint32_t displayID, Rect sourceRect, int pixelWidth, int pixelHeight,
                                ImageCompletion completion) = 0;
};

} // namespace Platform
