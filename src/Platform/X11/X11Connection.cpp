/*
 * Holds one XCB connection and turns its non-blocking calls into replies with a deadline and
 * events delivered from the run loop. Requests go out at once; `waitReply` flushes them and polls
 * the socket until the answer is there. Waiting can pull events into XCB's queue without the
 * socket notifier firing, so each wait that ends with an answer or a timeout schedules `dispatch`,
 * and `dispatchQueued` looks again before the loop sleeps. Both hand each event to `onEvent`, then
 * to the listeners, and call `onBatchEnd` once if there was any event.
 */
#include "Platform/X11/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcbext.h>

#include "Platform/RunLoop.h"

namespace Platform::X11 {

namespace {
// Indexed by the `Atom` enum, so the order must be the same as there. The assertion below compares
// only the lengths: two swapped names would compile and give wrong atoms.
const char* const x11AtomNames[] = {
    "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_CURRENT_DESKTOP",
    "_NET_NUMBER_OF_DESKTOPS",
    "_NET_DESKTOP_NAMES",
    "_NET_WORKAREA",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_DESKTOP",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_BELOW",
    "_NET_WM_STATE_STICKY",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_ICON",
    "_NET_FRAME_EXTENTS",
    "_NET_CLOSE_WINDOW",
    "_NET_MOVERESIZE_WINDOW",
    "_NET_RESTACK_WINDOW",
    "_NET_WM_STRUT",
    "_NET_WM_STRUT_PARTIAL",
    "WM_STATE",
    "WM_CHANGE_STATE",
    "WM_CLASS",
    "WM_NAME",
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TRANSIENT_FOR",
    "UTF8_STRING",
    "COMPOUND_TEXT",
    "_GTK_APPLICATION_ID",
    "_KDE_NET_WM_DESKTOP_FILE",
    "EDID",
};
static_assert(sizeof(x11AtomNames) / sizeof(x11AtomNames[0]) == static_cast<size_t>(Atom::count));
} // namespace

// If the display cannot be opened, the constructor returns early with `c_` null, and the methods
// that test `c_` then do nothing or report failure.
Connection::Connection(RunLoop& loop, const std::string& display) : loop_(loop) {
    int screenNumber = 0;
    // A null name makes XCB use the DISPLAY variable. The call also fills in the screen number
    // that the name asks for.
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        // XCB reports failure through an error object rather than a null pointer, and that object
        // has to be released as well.
        if (c) xcb_disconnect(c);
        return;
    }
    c_ = c;
    // Screens can only be walked in order, so the iterator is stepped `screenNumber` times to
    // reach the chosen one.
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    screen_ = it.data;
    root_ = screen_->root;
    screenNumber_ = screenNumber;

    // All names are sent before the first answer is awaited, which costs about one round trip in
    // place of one per name.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char* name : x11AtomNames)
        cookies.push_back(xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name));
    for (auto cookie : cookies) {
        auto r = reply<xcb_intern_atom_reply_t>(cookie);
        // A failed answer still takes its slot, as `XCB_ATOM_NONE`; skipping it would shift every
        // later atom by one.
        atoms_.push_back(r ? r->atom : xcb_atom_t{XCB_ATOM_NONE});
    }

    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    // The notifier is also the context object of both connections, so deleting it ends them
    // together.
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { dispatch(); });
    // Writing a request may read what the server sent meanwhile into the library's queue, where the
    // socket notifier never sees it: look there whenever the loop is about to wait.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier_,
                         [this] { dispatchQueued(); });
}

// Looks only at events already in memory and does not read the socket; what is still there wakes
// the notifier in the usual way.
void Connection::dispatchQueued() {
    if (!c_) return;
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c_)) {
        any = true;
        if (onEvent) onEvent(*event);
        listeners_.forEach([event](const auto& listener) { listener(*event); });
        // The event is freed once the last listener has returned, so a listener that needs it
        // later must copy it.
        std::free(event);
    }
    if (any && onBatchEnd) onBatchEnd();
}

Connection::~Connection() {
    alive_.end();
    // The notifier goes before the disconnect, because disconnecting closes the socket it watches.
    delete notifier_;
    if (c_) xcb_disconnect(c_);
}

// Waits for the server on each call, unlike the atoms fetched together in the constructor. The
// server creates the atom if it does not exist yet.
xcb_atom_t Connection::intern(const std::string& name) {
    if (!c_) return XCB_ATOM_NONE;
    auto r = reply<xcb_intern_atom_reply_t>(
        xcb_intern_atom(c_, 0, static_cast<uint16_t>(name.size()), name.c_str()));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string Connection::atomName(xcb_atom_t atom) {
    auto r = reply<xcb_get_atom_name_reply_t>(xcb_get_atom_name(c_, atom));
    if (!r) return {};
    return std::string(xcb_get_atom_name_name(r.get()),
                       static_cast<size_t>(xcb_get_atom_name_name_length(r.get())));
}

void Connection::flush() {
    if (c_) xcb_flush(c_);
}

// The caller owns the returned memory and must free it, and likewise `*error` when it asked for
// one. Null with no error set means the connection is down or broken, or the deadline passed.
void* Connection::waitReply(unsigned int sequence, xcb_generic_error_t** error) {
    if (error) *error = nullptr;
    if (!c_) return nullptr;
    // The request may still sit in XCB's output buffer, and waiting for an answer to something
    // unsent would only run into the deadline.
    xcb_flush(c_);
    const auto deadline = std::chrono::steady_clock::now() + replyDeadline;
    for (;;) {
        void* answer = nullptr;
        xcb_generic_error_t* failure = nullptr;
        // Reading for the reply may also queue events that the socket notifier will not see again.
        const int done = xcb_poll_for_reply(c_, sequence, &answer, &failure);
        if (done) {
            scheduleDispatch();
            if (error)
                *error = failure;
            else
                std::free(failure);
            return answer;
        }
        if (xcb_connection_has_error(c_)) return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is cut to whole milliseconds, so a remainder of 0.4 ms counts as expired.
        if (left.count() <= 0) {
            // Tells XCB to throw the reply away if it comes after all; otherwise it would be
            // stored with nobody to collect it.
            xcb_discard_reply(c_, sequence);
            scheduleDispatch();
            return nullptr;
        }
        // Sleeps until the socket has data or the time is up. Data may belong to another reply or
        // an event, so the loop checks again each time.
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
}

// Costs a full round trip, so several requests are better passed to `checkAll` together.
bool Connection::check(xcb_void_cookie_t cookie) {
    return checkAll({cookie});
}

// The cookies must come from the "checked" request variants, since XCB sends the errors of the
// others to the event queue. An empty list is true if the server answers.
bool Connection::checkAll(const std::vector<xcb_void_cookie_t>& cookies) {
    if (!c_) return false;
    // A request that succeeds sends nothing back: the reply to a later one tells it is done.
    auto sync = reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus(c_));
    if (!sync) return false;
    bool ok = true;
    // The loop goes on after a failure so that the remaining cookies' errors are collected and
    // freed too.
    for (const auto& cookie : cookies) {
        void* r = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(c_, cookie.sequence, &r, &error) || error) ok = false;
        std::free(r);
        std::free(error);
    }
    return ok && !xcb_connection_has_error(c_);
}

// Several waits before the loop gets to run share one posted call: the flag stays set until
// `dispatch` starts.
void Connection::scheduleDispatch() {
    {
        std::lock_guard lock(scheduleMutex_);
        if (dispatchScheduled_) return;
        dispatchScheduled_ = true;
    }
    // The connection may be destroyed before the loop runs this, hence the weak handle, tested
    // before `this` is used.
    loop_.post([this, alive = alive_.weak()] {
        if (!alive.expired()) dispatch();
    });
}

void Connection::dispatch() {
    {
        std::lock_guard lock(scheduleMutex_);
        // Cleared before the events are handled. If a handler or `onBatchEnd` waits for a reply
        // and queues more events, a new dispatch can then be posted for them.
        dispatchScheduled_ = false;
    }
    if (!c_) return;
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        any = true;
        if (onEvent) onEvent(*event);
        listeners_.forEach([event](const auto& listener) { listener(*event); });
        std::free(event);
    }
    if (any && onBatchEnd) onBatchEnd();
}

// Only sends the request; the caller collects the reply later, which is what lets many properties
// be asked for together. It accepts any type and does not delete the property.
xcb_get_property_cookie_t Connection::askProperty(xcb_window_t window, xcb_atom_t property,
                                                  uint32_t maxWords) {
    return xcb_get_property(c_, 0, window, property, XCB_ATOM_ANY, 0, maxWords);
}

Properties::Value Connection::valueOf(const xcb_get_property_reply_t* r) {
    if (!r) return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(r));
    // The length is in bytes, not items: three values of format 32 give 12 bytes. The data is
    // copied because it lies inside the reply, which the caller frees.
    return {r->type, r->format, std::string(data, static_cast<size_t>(xcb_get_property_value_length(r)))};
}

std::optional<std::vector<uint32_t>> Connection::cardinalsOf(const xcb_get_property_reply_t* r) {
    return Properties::cardinals(valueOf(r));
}

std::optional<std::string> Connection::textOf(const xcb_get_property_reply_t* r) {
    return Properties::text(valueOf(r));
}

std::optional<std::vector<uint32_t>> Connection::cardinals(xcb_window_t window, xcb_atom_t property) {
    auto r = reply<xcb_get_property_reply_t>(askProperty(window, property));
    return cardinalsOf(r.get());
}

std::optional<std::string> Connection::text(xcb_window_t window, xcb_atom_t property) {
    auto r = reply<xcb_get_property_reply_t>(askProperty(window, property));
    return textOf(r.get());
}

ObserverToken Connection::listen(std::function<void(const xcb_generic_event_t& event)> listener) {
    return listeners_.add(std::move(listener));
}

// The message is delivered to the root window, while `window` only names the one it is about. The
// event masks are those a window manager selects on the root.
void Connection::sendRootMessage(xcb_window_t window, xcb_atom_t type, std::vector<uint32_t> data) {
    if (!c_) return;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    // A message has room for five 32-bit values. Fewer leave the rest zero from the initialiser,
    // and a sixth would be ignored.
    for (size_t i = 0; i < data.size() && i < 5; ++i)
        ev.data.data32[i] = data[i];
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    // No reply is awaited, so without the flush the message could stay in the buffer.
    xcb_flush(c_);
}

// Opens a second, short-lived connection and closes it again, so it needs no `Connection` object.
// `why` is written only on failure.
bool Connection::answers(const std::string& display, std::string* why) {
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        if (why) *why = "no X display could be opened";
        return false;
    }
    xcb_disconnect(c);
    // A throwaway loop-free check through the full model would need a run loop; the desktop itself
    // repeats the check when built, so this only tells whether the server answers.
    return true;
}

} // namespace Platform::X11
