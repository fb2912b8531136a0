#pragma once
#include <vector>

#include "Model/DisplayInfo.h"
#include "Model/DockDetectionMethod.h"
#include "Model/MinimizedWindowInfo.h"
#include "Model/SkippedWindow.h"
#include "Model/WindowInfo.h"

/// One full look at the desktop. Lists keep their order: the same windows in another order are a
/// different look. Only `minimizedWindows` is filled in after the snapshot is built.
struct WindowSnapshot {
    std::vector<DisplayInfo> displays; // in the window server's active-display order
    std::vector<WindowInfo> windows;   // front to back
    DockDetectionMethod dockDetection = DockDetectionMethod::fallbackMainDisplay;
    std::vector<SkippedWindow> skippedWindows;
    std::vector<MinimizedWindowInfo> minimizedWindows;

    bool operator==(const WindowSnapshot&) const = default;
};
