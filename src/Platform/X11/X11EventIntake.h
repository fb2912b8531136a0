#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <vector>
#include <xcb/xcb.h>

namespace Platform::X11 {

class Connection;

/// The root's properties, as far as the model reads them.
enum X11RootPart : uint32_t {
    rootStacking = 1,
    rootActive = 2,
    /// The current desktop and their number.
    rootDesktops = 4,
    rootWorkarea = 8,
    /// The window manager's check window and what it supports.
    rootManager = 16,
    rootAll = 31,
};

/// What the server's events of one batch asked the model to read again.
struct X11Reads {
    /// The root's parts (`X11RootPart`s).
    uint32_t root = 0;
    bool monitors = false;
    /// The windows outside the listing that keep room (a manager's own panels) are looked for again.
    bool outside = false;
    /// The windows whose properties changed, and those whose place or viewability may have; by id.
    std::vector<uint32_t> clients, geometry;
};

/// The model's intake of the server's events: it asks for the root's and RandR's events and turns
/// each event the model reads into what is to be read again, once per batch, whatever the number of
/// events that told of it. It reads nothing itself; the readers tell it what they read last.
class X11EventIntake {
  public:
    explicit X11EventIntake(Connection& x);

    /// Asks the server for the changes of the root's properties and children and of the monitors.
    void listen();
    /// Notes what `event` tells changed; false for an event the model does not read (keys, the
    /// pointer, the keyboard's mapping).
    bool take(const xcb_generic_event_t& event);
    /// What the events since the last call asked to read again.
    X11Reads drain();

    /// The last answered read of the root's `part` was asked by request `sequence`. The server numbers
    /// each event with the last request it had done then, so an event numbered below it told of a
    /// change that read saw already.
    void rootRead(uint32_t part, uint32_t sequence);
    /// The window manager's check window, as last read (0 for none): when it goes, the manager
    /// ended and the whole root is read again.
    void watchManager(uint32_t checkWindow) { checkWindow_ = checkWindow; }
    /// The windows outside the listing that keep room, and the frames they sit in: a change of any of
    /// them sends the model looking for such windows again.
    void watchOutside(std::set<uint32_t> windows) { outside_ = std::move(windows); }

  private:
    /// Marks `part` to be read again unless the event that told of its change came before its last read.
    void rootChanged(uint32_t part, uint32_t eventSequence);
    void outsideChanged(uint32_t window);

    Connection& x_;
    uint8_t randrEventBase_ = 0;
    std::optional<uint32_t> rootReadAt_[5];
    uint32_t checkWindow_ = 0;
    std::set<uint32_t> outside_;
    uint32_t rootDirty_ = 0;
    bool monitorsDirty_ = false;
    bool outsideDirty_ = false;
    std::set<uint32_t> clientsDirty_;
    std::set<uint32_t> geometryDirty_;
};

} // namespace Platform::X11
