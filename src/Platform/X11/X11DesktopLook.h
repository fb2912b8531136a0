#pragma once
#include <cstdint>
#include <functional>
#include <mutex>

#include <QImage>
#include <QRect>
#include <xcb/xcb.h>

namespace Platform::X11 {

class Connection;

/// What lies behind our panels on this X server: whether a compositor runs (the owner of the
/// `_NET_WM_CM_S<screen>` selection, followed through the XFixes extension as compositors come and
/// go) and the desktop's background picture (the root's `_XROOTPMAP_ID` pixmap, as wallpaper
/// setters publish it for pseudo-transparency). Both are followed by events only. Main thread.
class X11DesktopLook {
  public:
    explicit X11DesktopLook(Connection& connection);

    /// Asks for the events and reads the state; call once the connection's events are dispatched.
    void start();
    /// One event of the connection; whether it was one of ours.
    bool handle(const xcb_generic_event_t& event);

    bool compositing() const { return compositing_; }
    /// The background picture under `rootRect` (root coordinates), the size of that rectangle; null
    /// when the desktop publishes none. The picture is read once and kept until it changes.
    QImage backdrop(const QRect& rootRect);

    std::function<void(bool compositing)> onCompositingChanged;
    std::function<void()> onBackdropChanged;

  private:
    void readOwner();
    QImage readPicture();

    Connection& conn_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_atom_t rootPixmap_ = XCB_ATOM_NONE, setRootPixmap_ = XCB_ATOM_NONE;
    uint8_t xfixesEventBase_ = 0;
    bool compositing_ = false;
    bool pictureRead_ = false;
    QImage picture_;
};

} // namespace Platform::X11
