// The X11 model's intake of the server's events: what each tells is to be read again.
#include "Platform/X11/X11EventIntake.h"

#include <bit>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "Platform/X11/X11Connection.h"

namespace Platform::X11 {

X11EventIntake::X11EventIntake(Connection& x) : x_(x) {}

// Setting the event mask replaces the one this connection had on the root, so other code wanting
// root events on the same connection must keep these bits.
void X11EventIntake::listen() {
    xcb_connection_t* c = x_.raw();
    const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, x_.root(), XCB_CW_EVENT_MASK, &rootMask);
    if (const auto* ext = xcb_get_extension_data(c, &xcb_randr_id); ext && ext->present) {
        randrEventBase_ = ext->first_event;
        xcb_randr_select_input(c, x_.root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    x_.flush();
}

// Marks land in flags and sets, so repeated events collapse. Property, configure, map, unmap and
// destroy events answer true even when they mark nothing, as for a root property not named here.
bool X11EventIntake::take(const xcb_generic_event_t& event) {
    const auto* e = &event;
    // The top bit marks events sent by another client. Window managers send such ConfigureNotify
    // events: 0x96 becomes 0x16, and is handled like the server's own.
    const uint8_t type = e->response_type & 0x7f;
    Connection& x = x_;
    switch (type) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        if (p->window == x.root()) {
            // The manager writes the listing several times for one window that comes or goes: a
            // write the last read saw already is not read again.
            if (p->atom == x.atom(Atom::netClientListStacking))
                rootChanged(rootStacking, e->full_sequence);
            else if (p->atom == x.atom(Atom::netActiveWindow))
                rootChanged(rootActive, e->full_sequence);
            else if (p->atom == x.atom(Atom::netCurrentDesktop) ||
                     p->atom == x.atom(Atom::netNumberOfDesktops))
                rootChanged(rootDesktops, e->full_sequence);
            else if (p->atom == x.atom(Atom::netWorkarea))
                rootChanged(rootWorkarea, e->full_sequence);
            else if (p->atom == x.atom(Atom::netSupportingWMCheck) || p->atom == x.atom(Atom::netSupported))
                rootChanged(rootManager, e->full_sequence);
        } else {
            // The frame's extents bear on the window's place as well as its properties, so it
            // joins both sets.
            if (p->atom == x.atom(Atom::netFrameExtents)) geometryDirty_.insert(p->window);
            clientsDirty_.insert(p->window);
            if (p->atom == x.atom(Atom::netWMStrutPartial) || p->atom == x.atom(Atom::netWMStrut))
                outsideChanged(p->window);
        }
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* cfg = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
        if (cfg->window == x.root())
            monitorsDirty_ = true;
        else
            geometryDirty_.insert(cfg->window);
        outsideChanged(cfg->window);
        return true;
    }
    case XCB_MAP_NOTIFY: {
        const uint32_t w = reinterpret_cast<const xcb_map_notify_event_t*>(e)->window;
        geometryDirty_.insert(w);
        outsideChanged(w);
        return true;
    }
    case XCB_UNMAP_NOTIFY: {
        const uint32_t w = reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window;
        geometryDirty_.insert(w);
        outsideChanged(w);
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        // A manager that ends takes its check window with it: then everything is read again. Any
        // other window that goes is unlisted by the manager, whose change of the listing (and of the
        // active window) tells of it.
        const uint32_t w = reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window;
        // Goes past the sequence test of rootChanged(), so all parts are read again whatever was
        // read before. A check window of 0 matches no event, since no window has that id.
        if (w == checkWindow_) rootDirty_ |= rootAll;
        outsideChanged(w);
        return true;
    }
    default:
        // Without the test for a nonzero base, types 0 and 1, which X uses for errors and replies,
        // would pass for monitor changes.
        if (randrEventBase_ && (type == randrEventBase_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                type == randrEventBase_ + XCB_RANDR_NOTIFY)) {
            monitorsDirty_ = true;
            return true;
        }
        return false;
    }
}

// Taking and resetting go together, so an event taken later belongs to the next batch. The sets
// yield each id once, in ascending order: three moves of one window give one entry. The watched
// windows and the noted reads are kept.
X11Reads X11EventIntake::drain() {
    X11Reads r;
    r.root = std::exchange(rootDirty_, 0u);
    r.monitors = std::exchange(monitorsDirty_, false);
    r.outside = std::exchange(outsideDirty_, false);
    r.clients.assign(clientsDirty_.begin(), clientsDirty_.end());
    r.geometry.assign(geometryDirty_.begin(), geometryDirty_.end());
    clientsDirty_.clear();
    geometryDirty_.clear();
    return r;
}

void X11EventIntake::rootRead(uint32_t part, uint32_t sequence) {
    // `part` must be a single bit: its position is the index, so rootManager (16) gives slot 4,
    // the last of the five. A combination would note its lowest bit alone, and 0 would fall
    // outside the array.
    rootReadAt_[std::countr_zero(part)] = sequence;
}

void X11EventIntake::rootChanged(uint32_t part, uint32_t eventSequence) {
    const auto& readAt = rootReadAt_[std::countr_zero(part)];
    // The signed difference keeps the order right when the 32-bit numbers wrap. After a read at
    // 100, an event at 99 gives -1 and is dropped, while one at 100 came after that read and marks
    // the part. A read at 0xFFFFFFFE and an event at 3 give 5, so it marks too. With no read
    // noted, the event counts.
    if (readAt && static_cast<int32_t>(eventSequence - *readAt) < 0) return;
    rootDirty_ |= part;
}

void X11EventIntake::outsideChanged(uint32_t window) {
    // Other windows pass without effect, so ordinary clients moving about do not set off the
    // search for windows outside the listing.
    if (outside_.count(window)) outsideDirty_ = true;
}

} // namespace Platform::X11
