#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/PlistValue.h"
#include "Model/DisplayInfo.h"
#include "Model/DockDetectionMethod.h"
#include "Model/WindowSnapshot.h"
#include "Platform/Defaults.h"
#include "Platform/Screens.h"
#include "Platform/WindowServer.h"
#include "Platform/Workspace.h"

/// Turns the window server's view of the desktop into a snapshot: the active displays (with the one
/// holding the system Dock marked), and the on-screen windows that can belong on a bar, each assigned
/// to a display. Holds no state between calls. Main thread.
class WindowEnumerator {
  public:
    struct Displays {
        std::vector<DisplayInfo> displays;
        DockDetectionMethod dockDetection = DockDetectionMethod::fallbackMainDisplay;
    };

    /// `dockDefaults` is the system Dock's preference domain, absent when it cannot be opened.
    WindowEnumerator(Platform::WindowServer& windowServer, Platform::Screens& screens,
                     Platform::Workspace& workspace, std::shared_ptr<const Platform::Defaults> dockDefaults);

    Displays currentDisplays() const;
    /// Windows of layer 0 or -1, at least 50×50 pt, not fully transparent, of regular apps when
    /// `normalAppsOnly`, on some display. `rawWindows` replaces the window server's list when given.
    /// The skipped and minimized lists stay empty.
    WindowSnapshot makeSnapshot(bool normalAppsOnly,
                                const std::optional<Platform::PlistValue>& rawWindows = std::nullopt) const;
    /// A cheap hash of the frontmost app and every on-screen layer 0 or -1 window's number, owner,
    /// layer and whole-point bounds; equal for equal input within one run.
    int64_t quickSignature() const;

    /// The Dock's edge: the domain's "orientation" text, "bottom" when there is none.
    std::string dockOrientation() const;

    static constexpr double minimumSide = 50.0;
    static constexpr const char* unknownOwner = "<unknown>";
    /// On-screen windows without desktop elements.
    static constexpr uint32_t listOptions =
        Platform::WindowListOption::onScreenOnly | Platform::WindowListOption::excludeDesktopElements;

  private:
    Platform::WindowServer& windowServer_;
    Platform::Screens& screens_;
    Platform::Workspace& workspace_;
    std::shared_ptr<const Platform::Defaults> dockDefaults_;
};
