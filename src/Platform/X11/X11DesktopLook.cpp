/*
 * Tracks the compositing state and keeps a client-side copy of the root's background pixmap, from
 * which rectangles are cut on request. start() interns the atoms that the other methods compare
 * against, so it comes before them. Afterwards handle() reacts to events: a selection change makes
 * it ask for the owner at once, while a wallpaper change just drops the cached picture, which the
 * next backdrop() call fetches again.
 */
#include "Platform/X11/X11DesktopLook.h"

#include <cstring>
#include <string>

#include <xcb/xfixes.h>

#include "Platform/X11/X11Connection.h"

namespace Platform::X11 {

namespace {
/// The largest background picture kept: two 4K monitors side by side.
constexpr uint64_t maxPicturePixels = uint64_t(7680) * 2160;
} // namespace

X11DesktopLook::X11DesktopLook(Connection& connection) : conn_(connection) {}

void X11DesktopLook::start() {
    if (!conn_.isOpen()) return;
    xcb_connection_t* c = conn_.raw();
    selection_ = conn_.intern("_NET_WM_CM_S" + std::to_string(conn_.screenNumber()));
    rootPixmap_ = conn_.intern("_XROOTPMAP_ID");
    setRootPixmap_ = conn_.intern("ESETROOT_PMAP_ID");
    if (const auto* ext = xcb_get_extension_data(c, &xcb_xfixes_id); ext && ext->present) {
        // The XFixes protocol wants the version negotiated before its other requests. The event
        // base stays 0 unless this succeeds, and handle() takes 0 as "no selection events".
        auto version = conn_.reply<xcb_xfixes_query_version_reply_t>(xcb_xfixes_query_version(c, 5, 0));
        if (version && selection_ != XCB_ATOM_NONE) {
            xfixesEventBase_ = ext->first_event;
            xcb_xfixes_select_selection_input(c, conn_.root(), selection_,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            conn_.flush();
        }
    }
    // Read after subscribing: a compositor that starts between the two steps is then still told of
    // by an event.
    readOwner();
}

void X11DesktopLook::readOwner() {
    if (selection_ == XCB_ATOM_NONE) return;
    auto owner =
        conn_.reply<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner(conn_.raw(), selection_));
    const bool now = owner && owner->owner != XCB_WINDOW_NONE;
    // Callbacks run on a real change alone, so one compositor replacing another between two reads
    // stays silent. The field is set before the callback, which therefore sees the new value
    // through compositing().
    if (now == compositing_) return;
    compositing_ = now;
    if (onCompositingChanged) onCompositingChanged(now);
}

bool X11DesktopLook::handle(const xcb_generic_event_t& e) {
    const uint8_t type = e.response_type & 0x7f;
    if (xfixesEventBase_ && type == xfixesEventBase_ + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* s = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(&e);
        if (s->selection != selection_) return false;
        // The event serves as a prompt; the owner is asked from the server, so a burst of events
        // settles on the current one.
        readOwner();
        return true;
    }
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(&e);
        if (p->window != conn_.root() || (p->atom != rootPixmap_ && p->atom != setRootPixmap_)) return false;
        // Clearing the flag defers the costly read, so several wallpaper changes in a row cost one
        // transfer if nobody asks for the backdrop in between.
        pictureRead_ = false;
        picture_ = QImage();
        if (onBackdropChanged) onBackdropChanged();
        return true;
    }
    return false;
}

QImage X11DesktopLook::backdrop(const QRect& rootRect) {
    if (!pictureRead_) {
        picture_ = readPicture();
        // Set even when the read gave a null picture, so a desktop without a usable pixmap is not
        // asked again on each call.
        pictureRead_ = true;
    }
    if (picture_.isNull() || rootRect.isEmpty()) return {};
    QImage out(rootRect.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    // Outside the picture (a root larger than the wallpaper) stays black, as the server shows it.
    const QRect inside = rootRect.intersected(picture_.rect());
    // Both images have 4 bytes per pixel. With a 1920x1080 picture and a 100x40 rectangle at
    // (1900, 1060), the overlap is 20x20: each row copies 80 bytes from offset 7600 to offset 0.
    // Without an overlap the loop does not run.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::memcpy(out.scanLine(y - rootRect.top()) + 4 * (inside.left() - rootRect.left()),
                    picture_.constScanLine(y) + 4 * inside.left(), size_t(inside.width()) * 4);
    return out;
}

QImage X11DesktopLook::readPicture() {
    if (!conn_.isOpen()) return {};
    xcb_connection_t* c = conn_.raw();
    xcb_pixmap_t pixmap = XCB_NONE;
    for (xcb_atom_t name : {rootPixmap_, setRootPixmap_}) {
        if (name == XCB_ATOM_NONE) continue;
        auto ids = conn_.cardinals(conn_.root(), name);
        if (ids && !ids->empty() && ids->front() != XCB_NONE) {
            pixmap = ids->front();
            break;
        }
    }
    if (pixmap == XCB_NONE) return {};
    xcb_generic_error_t* error = nullptr;
    auto geometry = conn_.reply<xcb_get_geometry_reply_t>(xcb_get_geometry(c, pixmap), &error);
    // The property may name a pixmap that its owner has freed, in which case the server answers
    // with an error; free() accepts null when there is none.
    std::free(error);
    // Only the common true-colour depths: their pixels are 32 bits of blue, green, red and padding.
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32) || geometry->width == 0 ||
        geometry->height == 0 || uint64_t(geometry->width) * geometry->height > maxPicturePixels)
        return {};
    error = nullptr;
    auto image = conn_.reply<xcb_get_image_reply_t>(
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, geometry->width, geometry->height, ~0u),
        &error);
    std::free(error);
    const int w = geometry->width, h = geometry->height;
    if (!image || xcb_get_image_data_length(image.get()) < w * h * 4) return {};
    const QImage wrapped(xcb_get_image_data(image.get()), w, h, w * 4, QImage::Format_RGB32);
    // The wrapping image borrows the reply's memory, which ends with this function, so a deep copy
    // is returned.
    return wrapped.copy();
}

} // namespace Platform::X11
