/*
 * Answers where the pointer is and which buttons are held by asking the X server, and turns XInput
 * 2 raw events into pointer events for global monitors. The constructor finds out whether the
 * extension can be used; without it no global monitor is registered. A change in the monitor list
 * leads through `syncSelection` to `select`, which turns the raw events on or off. `rawEvent` then
 * tracks held buttons, names the event type, and delivers it unless it falls on one of our own
 * panels.
 */
#include "Platform/X11/X11Pointer.h"

#include <xcb/xinput.h>

#include "Platform/Qt/QtPointer.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Facilities.h"

namespace Platform::X11 {

// Leaves `opcode_` at 0 when the connection is closed, the extension is absent or its major
// version is below 2; `addGlobalMonitor` and `select` then do nothing.
X11Pointer::X11Pointer(X11Desktop& desk, QtPointer& local) : desk_(desk), local_(local) {
    Connection& x = desk_.connection();
    if (!x.isOpen()) return;
    const auto* ext = xcb_get_extension_data(x.raw(), &xcb_input_id);
    if (!ext || !ext->present) return;
    auto version = x.reply<xcb_input_xi_query_version_reply_t>(xcb_input_xi_query_version(x.raw(), 2, 0));
    if (version && version->major_version >= 2) opcode_ = ext->major_opcode;
}

X11Pointer::~X11Pointer() {
    select(false);
}

// Waits for a server reply, and falls back to the Qt pointer when none comes.
Point X11Pointer::location() const {
    Connection& x = desk_.connection();
    auto r = x.reply<xcb_query_pointer_reply_t>(xcb_query_pointer(x.raw(), x.root()));
    if (!r) return local_.location();
    // For a main display at x 1920, y 0 with height 1080, root point (2000, 100) becomes (80,
    // 980).
    const Rect origin = desk_.windowServer().displayBounds(desk_.windowServer().mainDisplay());
    // Root coordinates, y down, to global points with y up from the main display's bottom left.
    return Point{r->root_x - origin.x, origin.height - (r->root_y - origin.y)};
}

uint32_t X11Pointer::pressedButtons() const {
    Connection& x = desk_.connection();
    auto r = x.reply<xcb_query_pointer_reply_t>(xcb_query_pointer(x.raw(), x.root()));
    if (!r) return local_.pressedButtons();
    uint32_t b = 0;
    // X numbers the middle button 2 and the right one 3, so mask 3 is `right` and mask 2 is
    // `other`.
    if (r->mask & XCB_BUTTON_MASK_1) b |= PointerButton::left;
    if (r->mask & XCB_BUTTON_MASK_3) b |= PointerButton::right;
    if (r->mask & XCB_BUTTON_MASK_2) b |= PointerButton::other;
    return b;
}

ObserverToken X11Pointer::addGlobalMonitor(PointerEventMask mask, Monitor monitor) {
    if (!opcode_ || !monitor) return ObserverToken();
    return monitors_.add(mask, std::move(monitor));
}

ObserverToken X11Pointer::addLocalMonitor(PointerEventMask mask, Monitor monitor) {
    return local_.addLocalMonitor(mask, std::move(monitor));
}

void X11Pointer::syncSelection() {
    // Raw events are asked for only while someone listens: an idle desktop sends us nothing.
    select(!monitors_.empty());
}

// Sends a request only when the wanted state differs from `selected_`, so repeated calls cost
// nothing.
void X11Pointer::select(bool want) {
    if (want == selected_ || !opcode_) return;
    Connection& x = desk_.connection();
    // The request reads the mask bits from the memory right after the header, so `bits` must
    // directly follow `head`; the 1 in the header counts its 32-bit words. A zero mask ends the
    // selection.
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           want ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                           XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION)
                : 0u};
    xcb_input_xi_select_events(x.raw(), x.root(), 1, &mask.head);
    x.flush();
    selected_ = want;
}

// Raw press, release and motion events share one layout, so a single cast serves all three.
void X11Pointer::rawEvent(const void* raw) {
    const auto* e = static_cast<const xcb_input_raw_button_press_event_t*>(raw);
    PointerEventType type;
    const uint32_t button = e->detail == 1   ? PointerButton::left
                            : e->detail == 3 ? PointerButton::right
                                             : PointerButton::other;
    switch (e->event_type) {
    case XCB_INPUT_RAW_BUTTON_PRESS:
        if (e->detail >= 4 && e->detail <= 7) return; // wheel steps
        // Updated before asking whether a monitor wants the event, so that a later motion is still
        // told apart as a drag.
        held_ |= button;
        type = button == PointerButton::left    ? PointerEventType::leftDown
               : button == PointerButton::right ? PointerEventType::rightDown
                                                : PointerEventType::otherDown;
        break;
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        if (e->detail >= 4 && e->detail <= 7) return;
        held_ &= ~button;
        type = button == PointerButton::left    ? PointerEventType::leftUp
               : button == PointerButton::right ? PointerEventType::rightUp
                                                : PointerEventType::otherUp;
        break;
    case XCB_INPUT_RAW_MOTION:
        // With several buttons held, left wins over right, and right over the others.
        type = (held_ & PointerButton::left)    ? PointerEventType::leftDragged
               : (held_ & PointerButton::right) ? PointerEventType::rightDragged
               : (held_ & PointerButton::other) ? PointerEventType::otherDragged
                                                : PointerEventType::moved;
        break;
    default:
        return;
    }
    // Comes before `location()`, which costs a round trip to the server, so unwanted motion stays
    // cheap.
    if (!monitors_.wants(type)) return;
    PointerEvent ev;
    ev.type = type;
    ev.location = location();
    // Server time is in milliseconds: 1500 becomes 1.5 seconds.
    ev.timestamp = e->time / 1000.0;
    ev.clickCount = (type == PointerEventType::leftDown || type == PointerEventType::rightDown) ? 1 : 0;
    // Events over our own panels go to the local monitors instead; a panel that lets the pointer
    // through (a faded bar) leaves them to what lies below it, whose they are.
    for (PanelWindow* p : desk_.panelHost().visiblePanels())
        if (!p->ignoresMouse() && p->frame().contains(ev.location)) return;
    monitors_.deliver(ev);
}

} // namespace Platform::X11
