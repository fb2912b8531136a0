#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"
#include "Model/HidingMode.h"
#include "Model/WindowSnapshot.h"
#include "Platform/Screens.h"

class Bar;
class BarController;
class DockPanel;
class PointerWatcher;
class SamplePreviewLabelPanel;
struct DockPanelServices;
namespace Platform {
class FileSystem;
class NotificationCenter;
} // namespace Platform

/// What the coordinator's source files share besides the class itself: the wiring of the
/// components each file owns, kept out of the public header.
namespace BarControllerParts {

/// Where the stores post their change notifications.
Platform::NotificationCenter& storeCenter(BarController& c);
/// The facilities a new bar panel gets: the controller's own.
DockPanelServices panelServices(BarController& c);

// The Trash and folders.
/// Watches a folder: `onChange` for changes in it, `onGone` when the folder itself is deleted or
/// moved. Null when the folder cannot be watched; dropping the handle ends the watch.
std::shared_ptr<void> watchFolder(BarController& c, const std::string& path, std::function<void()> onChange,
                                  std::function<void()> onGone);

// Hiding and moving.
/// The stored hiding mode; missing or unknown text is `off`.
HidingMode hidingMode(BarController& c);
std::unique_ptr<PointerWatcher> makePointerWatcher(BarController& c);
/// Frames (y down) of the frontmost app's on-screen windows of layer 0.
std::vector<Rect> frontAppWindowFrames(BarController& c);
Point pointerLocation(BarController& c);
/// Every bar is gone: stop what only serves visible bars (live icon timer, badge reads, Dock reads).
void pauseForHiddenBars(BarController& c);
void setLabelAlpha(SamplePreviewLabelPanel& label, double alpha);
void setLabelGlass(SamplePreviewLabelPanel& label, bool on);

} // namespace BarControllerParts
