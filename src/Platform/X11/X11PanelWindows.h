#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <xcb/xcb.h>

#include "Base/ObserverToken.h"
#include "Platform/PanelHost.h"

namespace Platform::X11 {

class Connection;

/// Makes our panels' windows what a window manager expects of a dock: the dock window type, kept
/// above normal windows, left out of taskbars and pagers, and each on one desktop (the one shown
/// when it was ordered front) unless it joins them all. Main thread.
class X11PanelWindows {
  public:
    /// `currentDesktop` tells the desktop shown now. `windowsConnection` is the connection the
    /// panels' windows are made over (the toolkit's): hints sent there reach the server after the
    /// window exists and before it is mapped. Null: `connection`, waiting for the server each time.
    X11PanelWindows(Connection& connection, std::function<int64_t()> currentDesktop,
                    xcb_connection_t* windowsConnection = nullptr);

    /// Before `window` is mapped (`mapped` false): sets its type, states and desktop, and waits
    /// until the server has them, so the window manager reads them when it takes the window on.
    /// A mapped window ordered front again (`mapped` true) is moved to the desktop shown now.
    void ordering(uint32_t window, const PanelStyle& style, bool mapped);
    bool isOnActiveDesktop(uint32_t window, const PanelStyle& style) const;
    void forget(uint32_t window);
    /// The desktop `window` was put on; -1 for every desktop; none when never ordered front.
    std::optional<int64_t> desktopOf(uint32_t window) const;
    /// `window` was mapped: makes it a dock again and asks the window manager again for its states
    /// and desktop, as a pager would. A manager drops them when a window is withdrawn, one that does
    /// so late drops those written for the next map, and the toolkit rewrites the type whenever its
    /// window flags change; either way the window would be listed by taskbars and pagers.
    void windowMapped(uint32_t window);
    /// Lets the pointer through `window` to what lies below it (`ignores`), or lets it reach the
    /// window again, by the window's input shape: the window stays mapped and keeps its kind,
    /// states and desktop. Kept across maps; `ordering` sets it from the style before each map.
    void setIgnoresPointer(uint32_t window, bool ignores);

    static constexpr uint32_t allDesktops = 0xffffffffu;

  private:
    Connection& conn_;
    std::function<int64_t()> currentDesktop_;
    xcb_connection_t* windows_ = nullptr;
    /// Whether the connection that shapes windows has said which XFixes it speaks (0: not yet;
    /// 1: yes; -1: the server has none, and no window is shaped).
    int inputShapes_ = 0;
    mutable std::mutex mutex_;
    std::unordered_map<uint32_t, int64_t> desktops_;
    ObserverToken maps_;
};

} // namespace Platform::X11
