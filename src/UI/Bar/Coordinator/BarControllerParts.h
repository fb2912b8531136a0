#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"
#include "Model/WindowSnapshot.h"
#include "Platform/Screens.h"

class Bar;
class BarController;
class DockPanel;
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

// The sample bars' labels.
void setLabelGlass(SamplePreviewLabelPanel& label, bool on);

} // namespace BarControllerParts
