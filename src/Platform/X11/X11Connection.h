#pragma once
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/Lifetime.h"
#include "Base/ObserverList.h"
#include "Platform/X11/X11Properties.h"

class QSocketNotifier;

namespace Platform {
class RunLoop;
}

namespace Platform::X11 {

/// A reply owned by its receiver.
template <class T> using Reply = std::unique_ptr<T, void (*)(void*)>;

/// The names of the atoms this backend speaks.
enum class Atom : int {
    netSupported,
    netSupportingWMCheck,
    netClientList,
    netClientListStacking,
    netActiveWindow,
    netCurrentDesktop,
    netNumberOfDesktops,
    netDesktopNames,
    netWorkarea,
    netWMName,
    netWMPid,
    netWMDesktop,
    netWMState,
    netWMStateHidden,
    netWMStateAbove,
    netWMStateBelow,
    netWMStateSticky,
    netWMStateFullscreen,
    netWMStateSkipTaskbar,
    netWMStateSkipPager,
    netWMStateModal,
    netWMWindowType,
    netWMWindowTypeNormal,
    netWMWindowTypeDialog,
    netWMWindowTypeUtility,
    netWMWindowTypeDock,
    netWMWindowTypeDesktop,
    netWMWindowTypeToolbar,
    netWMWindowTypeMenu,
    netWMWindowTypeSplash,
    netWMWindowTypeNotification,
    netWMWindowTypePopupMenu,
    netWMWindowTypeDropdownMenu,
    netWMWindowTypeTooltip,
    netWMIcon,
    netFrameExtents,
    netCloseWindow,
    netMoveResizeWindow,
    netRestackWindow,
    netWMStrut,
    netWMStrutPartial,
    wmState,
    wmChangeState,
    wmClass,
    wmName,
    wmProtocols,
    wmDeleteWindow,
    wmTransientFor,
    utf8String,
    compoundText,
    gtkApplicationID,
    kdeDesktopFileName,
    edid,
    count
};

/// A connection to the X server of its own, beside the one the application framework keeps. Events
/// are read when the socket has data (a notifier on the main loop) and dispatched in batches; every
/// reply is waited for with a deadline, so a hung server never blocks the caller for long.
/// Requests may be made from any thread; events are dispatched on the main thread.
class Connection {
  public:
    /// How long one reply is waited for.
    static constexpr std::chrono::milliseconds replyDeadline{1500};

    /// Connects to `display` (empty: $DISPLAY); `isOpen()` tells whether it worked.
    Connection(RunLoop& loop, const std::string& display = {});
    /// Whether an X server answers at `display` (empty: $DISPLAY); the reason when not.
    static bool answers(const std::string& display, std::string* why);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return c_ != nullptr; }
    xcb_connection_t* raw() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_screen_t* screen() const { return screen_; }
    /// The number of that screen on its display (the `n` of `_NET_WM_CM_S<n>`).
    int screenNumber() const { return screenNumber_; }
    xcb_atom_t atom(Atom a) const { return atoms_[static_cast<int>(a)]; }
    /// Interns another atom (a round trip); 0 on failure.
    xcb_atom_t intern(const std::string& name);
    std::string atomName(xcb_atom_t atom);

    /// The reply to `cookie`, waited for until the deadline; null (and `error` set when asked) on
    /// failure or time-out.
    template <class R, class Cookie> Reply<R> reply(Cookie cookie, xcb_generic_error_t** error = nullptr) {
        return Reply<R>(static_cast<R*>(waitReply(cookie.sequence, error)), &std::free);
    }
    /// Whether a checked request succeeded (within the deadline).
    bool check(xcb_void_cookie_t cookie);
    /// Whether all these checked requests succeeded: one round trip for all.
    bool checkAll(const std::vector<xcb_void_cookie_t>& cookies);
    void flush();
    /// The requests sent on this connection so far, as the server numbers them; asking sends one.
    uint32_t requestsSent() { return xcb_no_operation(c_).sequence; }

    /// A property's value as 32-bit items (CARDINAL, WINDOW, ATOM); none when absent.
    std::optional<std::vector<uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property);
    std::optional<std::string> text(xcb_window_t window, xcb_atom_t property);
    /// The cookie of a whole-property read, for batching several reads before waiting.
    xcb_get_property_cookie_t askProperty(xcb_window_t window, xcb_atom_t property,
                                          uint32_t maxWords = 1u << 20);
    /// The reply as a plain value for the decoders of X11Properties; an empty value without a reply.
    static Properties::Value valueOf(const xcb_get_property_reply_t* reply);
    static std::optional<std::vector<uint32_t>> cardinalsOf(const xcb_get_property_reply_t* reply);
    static std::optional<std::string> textOf(const xcb_get_property_reply_t* reply);

    /// Sends an EWMH client message to the root window.
    void sendRootMessage(xcb_window_t window, xcb_atom_t type, std::vector<uint32_t> data);

    /// Receives every event of a dispatch batch on the main thread, then `onBatchEnd` once.
    std::function<void(const xcb_generic_event_t& event)> onEvent;
    std::function<void()> onBatchEnd;
    /// Also receives every event, after `onEvent`, until the token ends (main thread).
    [[nodiscard]] ObserverToken listen(std::function<void(const xcb_generic_event_t& event)> listener);
    /// Reads and dispatches what is queued now (main thread).
    void dispatch();
    /// Dispatches what the library has queued already, without reading the socket.
    void dispatchQueued();

  private:
    void* waitReply(unsigned int sequence, xcb_generic_error_t** error);
    void scheduleDispatch();

    RunLoop& loop_;
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = 0;
    int screenNumber_ = 0;
    std::vector<xcb_atom_t> atoms_;
    QSocketNotifier* notifier_ = nullptr;
    std::mutex scheduleMutex_;
    bool dispatchScheduled_ = false;
    Lifetime<Connection> alive_{this};
    ObserverList<std::function<void(const xcb_generic_event_t&)>> listeners_;
};

} // namespace Platform::X11
