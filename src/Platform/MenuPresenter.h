#pragma once
#include <functional>
#include <optional>
#include <string>

#include "Base/Geometry.h"
#include "Platform/MenuSpec.h"

namespace Platform {

/// Shows a menu described as data. Like a native context menu, `popUp` blocks until the menu
/// closes; the run loop's timers keep firing meanwhile. Main thread only.
class MenuPresenter {
  public:
    virtual ~MenuPresenter() = default;
    /// Shows `menu` with its top-left corner at `topLeft` (global, y up) and answers the tag of
    /// the chosen item, or none when the menu closed without a choice.
    virtual std::optional<int> popUp(const MenuSpec& menu, Point topLeft) = 0;
    /// The size the menu takes on screen in points, so callers can place it beside an icon.
    virtual Size menuSize(const MenuSpec& menu) = 0;
};

/// Runs an alert modally. Main thread only; blocks until a button is chosen.
class AlertPresenter {
  public:
    virtual ~AlertPresenter() = default;
    virtual AlertResponse run(const AlertSpec& alert) = 0;
};

/// This app's item in the system's status area: an icon with a tool tip and a menu.
/// Where the desktop has no status area the item logs that once and stays inert.
class StatusItem {
  public:
    virtual ~StatusItem() = default;
    /// Runs just before the menu opens; the owner may replace the menu from here.
    std::function<void()> onWillOpen;
    /// Runs on the main thread with the tag of the item chosen.
    std::function<void(int tag)> onChoose;

    virtual void setMenu(const MenuSpec& menu) = 0;
    virtual void setToolTip(const std::string& text) = 0;
    virtual void setIcon(ImageRef icon) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    /// False where the desktop has no status area to show the item in.
    virtual bool isAvailable() const = 0;
};

} // namespace Platform
