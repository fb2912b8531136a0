#include "Platform/X11/X11PanelWindows.h"

#include <cstdlib>
#include <vector>

#include <xcb/xfixes.h>

#include "Platform/X11/X11Connection.h"

namespace Platform::X11 {

X11PanelWindows::X11PanelWindows(Connection& connection, std::function<int64_t()> currentDesktop,
                                 xcb_connection_t* windowsConnection)
    : conn_(connection), currentDesktop_(std::move(currentDesktop)), windows_(windowsConnection) {
    maps_ = conn_.listen([this](const xcb_generic_event_t& e) {
        if ((e.response_type & 0x7f) == XCB_MAP_NOTIFY)
            windowMapped(reinterpret_cast<const xcb_map_notify_event_t&>(e).window);
    });
}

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
    setIgnoresPointer(window, style.ignoresMouse);
    // Its maps reach us, so the states can be asked for again once the manager has it.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn_.raw(), window, XCB_CW_EVENT_MASK, &mask);
    conn_.flush();
    std::lock_guard lock(mutex_);
    desktops_[window] = desktop;
}

void X11PanelWindows::windowMapped(uint32_t window) {
    int64_t desktop = 0;
    {
        std::lock_guard lock(mutex_);
        auto it = desktops_.find(window);
        if (it == desktops_.end()) return;
        desktop = it->second;
    }
    // The toolkit rewrites the window type from its own flags whenever they change: a dock again,
    // before the states that a dock keeps.
    const uint32_t type = conn_.atom(Atom::netWMWindowTypeDock);
    xcb_change_property(conn_.raw(), XCB_PROP_MODE_REPLACE, window, conn_.atom(Atom::netWMWindowType),
                        XCB_ATOM_ATOM, 32, 1, &type);
    const uint32_t add = 1, pager = 2;
    const xcb_atom_t state = conn_.atom(Atom::netWMState);
    conn_.sendRootMessage(
        window, state,
        {add, conn_.atom(Atom::netWMStateAbove), conn_.atom(Atom::netWMStateSkipTaskbar), pager});
    conn_.sendRootMessage(window, state, {add, conn_.atom(Atom::netWMStateSkipPager), 0, pager});
    // Every desktop is a desktop number of its own here, as managers that drop the sticky state keep it.
    conn_.sendRootMessage(window, conn_.atom(Atom::netWMDesktop),
                          {desktop < 0 ? allDesktops : static_cast<uint32_t>(desktop), pager});
}

void X11PanelWindows::setIgnoresPointer(uint32_t window, bool ignores) {
    if (!conn_.isOpen() || window == 0) return;
    // Over the connection that made the window, so the request cannot come before the window.
    xcb_connection_t* c = windows_ ? windows_ : conn_.raw();
    if (inputShapes_ == 0) {
        // The extension takes requests only from a client that has said which version it speaks.
        const auto* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
        xcb_xfixes_query_version_reply_t* version =
            ext && ext->present
                ? xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr)
                : nullptr;
        // Window shapes came with the extension's second version.
        inputShapes_ = version && version->major_version >= 2 ? 1 : -1;
        std::free(version);
    }
    if (inputShapes_ < 0) return;
    // An empty input region lets every event through; none gives the window its whole area back.
    xcb_xfixes_region_t region = XCB_XFIXES_REGION_NONE;
    if (ignores) {
        region = xcb_generate_id(c);
        xcb_xfixes_create_region(c, region, 0, nullptr);
    }
    xcb_xfixes_set_window_shape_region(c, window, XCB_SHAPE_SK_INPUT, 0, 0, region);
    if (ignores) xcb_xfixes_destroy_region(c, region);
    xcb_flush(c);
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
