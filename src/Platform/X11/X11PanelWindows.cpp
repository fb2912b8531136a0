#include "Platform/X11/X11PanelWindows.h"

#include <vector>

#include "Platform/X11/X11Connection.h"

namespace Platform::X11 {

X11PanelWindows::X11PanelWindows(Connection& connection, std::function<int64_t()> currentDesktop,
                                 xcb_connection_t* windowsConnection)
    : conn_(connection), currentDesktop_(std::move(currentDesktop)), windows_(windowsConnection) {}

void X11PanelWindows::ordering(uint32_t window, const PanelStyle& style, bool mapped) {
    if (!conn_.isOpen() || window == 0) return;
    const int64_t current = currentDesktop_ ? currentDesktop_() : 0;
    const int64_t desktop = style.joinsAllDesktops ? -1 : current;
    const uint32_t desktopValue = desktop < 0 ? allDesktops : static_cast<uint32_t>(desktop);
    if (mapped) {
        {
            std::lock_guard lock(mutex_);
            auto it = desktops_.find(window);
            if (it != desktops_.end() && it->second == desktop) return;
            desktops_[window] = desktop;
        }
        // A managed window changes desktop by asking the window manager (source 2: a pager-like tool).
        conn_.sendRootMessage(window, conn_.atom(Atom::netWMDesktop), {desktopValue, 2});
        return;
    }
    const uint32_t type = conn_.atom(Atom::netWMWindowTypeDock);
    std::vector<uint32_t> states{conn_.atom(Atom::netWMStateAbove), conn_.atom(Atom::netWMStateSkipTaskbar),
                                 conn_.atom(Atom::netWMStateSkipPager)};
    if (style.joinsAllDesktops) states.push_back(conn_.atom(Atom::netWMStateSticky));
    auto write = [&](xcb_connection_t* c) {
        return std::vector<xcb_void_cookie_t>{
            xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, conn_.atom(Atom::netWMWindowType),
                                        XCB_ATOM_ATOM, 32, 1, &type),
            xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, conn_.atom(Atom::netWMState),
                                        XCB_ATOM_ATOM, 32, static_cast<uint32_t>(states.size()),
                                        states.data()),
            xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, conn_.atom(Atom::netWMDesktop),
                                        XCB_ATOM_CARDINAL, 32, 1, &desktopValue)};
    };
    if (windows_) {
        // In order with the requests that made the window and will map it: no wait needed.
        for (const auto& cookie : write(windows_))
            xcb_discard_reply(windows_, cookie.sequence);
        xcb_flush(windows_);
    } else if (!conn_.checkAll(write(conn_.raw()))) {
        return;
    }
    std::lock_guard lock(mutex_);
    desktops_[window] = desktop;
}

bool X11PanelWindows::isOnActiveDesktop(uint32_t window, const PanelStyle& style) const {
    if (style.joinsAllDesktops) return true;
    int64_t desktop = 0;
    {
        std::lock_guard lock(mutex_);
        auto it = desktops_.find(window);
        if (it == desktops_.end()) return true;
        desktop = it->second;
    }
    return desktop < 0 || desktop == (currentDesktop_ ? currentDesktop_() : 0);
}

void X11PanelWindows::forget(uint32_t window) {
    std::lock_guard lock(mutex_);
    desktops_.erase(window);
}

std::optional<int64_t> X11PanelWindows::desktopOf(uint32_t window) const {
    std::lock_guard lock(mutex_);
    auto it = desktops_.find(window);
    if (it == desktops_.end()) return std::nullopt;
    return it->second;
}

} // namespace Platform::X11
