#pragma once
#include <functional>

#include "Base/ObserverToken.h"

namespace Platform {
class PanelWindow;
class Pointer;
struct PointerEvent;
} // namespace Platform

/// The two press monitors that close a pop-up when the person clicks elsewhere: presses in other
/// apps, and presses in our own windows other than the pop-up's unless `ignore` lets one be.
/// Dropping this (or `remove`) ends both; a press being delivered then reaches neither.
class OutsideClickMonitors {
  public:
    OutsideClickMonitors() = default;
    OutsideClickMonitors(const OutsideClickMonitors&) = delete;
    OutsideClickMonitors& operator=(const OutsideClickMonitors&) = delete;

    /// Installs both once; a second call while installed does nothing. `outside` and `ignore` are
    /// the owner's hooks, read at each press, and must outlive this.
    void install(Platform::Pointer* pointer, const Platform::PanelWindow& window,
                 const std::function<void()>& outside,
                 const std::function<bool(const Platform::PointerEvent&)>& ignore);
    void remove();
    bool installed() const { return installed_; }

  private:
    Platform::ObserverToken global_;
    Platform::ObserverToken local_;
    bool installed_ = false;
};
