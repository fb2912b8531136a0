#pragma once
#include <cstdint>
#include <functional>

#include "Base/Geometry.h"
#include "Base/ObserverList.h"
#include "Base/ObserverToken.h"

namespace Platform {

/// Kinds of pointer events. The numbers are those event masks are built from: bit (1 << type).
enum class PointerEventType : int {
    leftDown = 1,
    leftUp = 2,
    rightDown = 3,
    rightUp = 4,
    moved = 5,
    leftDragged = 6,
    rightDragged = 7,
    otherDown = 25,
    otherUp = 26,
    otherDragged = 27,
};

/// Which event types a monitor wants: an or of `pointerEventBit(type)`.
using PointerEventMask = uint64_t;
constexpr PointerEventMask pointerEventBit(PointerEventType type) {
    return PointerEventMask{1} << static_cast<int>(type);
}
namespace PointerEventMasks {
constexpr PointerEventMask presses =
    pointerEventBit(PointerEventType::leftDown) | pointerEventBit(PointerEventType::rightDown);
constexpr PointerEventMask movesAndDrags =
    pointerEventBit(PointerEventType::moved) | pointerEventBit(PointerEventType::leftDragged) |
    pointerEventBit(PointerEventType::rightDragged) | pointerEventBit(PointerEventType::otherDragged);
} // namespace PointerEventMasks

/// Pressed buttons as bits: left 1, right 2, other 4.
namespace PointerButton {
constexpr uint32_t left = 1u << 0;
constexpr uint32_t right = 1u << 1;
constexpr uint32_t other = 1u << 2;
} // namespace PointerButton

/// Keyboard modifiers held during an event, as the event's flags carry them.
namespace PointerModifier {
constexpr uint64_t shift = 0x20000;
constexpr uint64_t control = 0x40000;
constexpr uint64_t option = 0x80000;
constexpr uint64_t command = 0x100000;
} // namespace PointerModifier

struct PointerEvent {
    PointerEventType type = PointerEventType::moved;
    /// Global, y up.
    Point location;
    /// The window number of our panel the event goes to; 0 for an event outside our panels.
    uint32_t windowNumber = 0;
    uint64_t modifierFlags = 0;
    int clickCount = 0;
    /// Uptime of the event.
    double timestamp = 0;
    bool operator==(const PointerEvent&) const = default;
};

/// The pointer and the mouse buttons, and monitors of pointer events. Main thread only; monitors
/// are called on the main thread and only see events, they cannot change or swallow them.
class Pointer {
  public:
    using Monitor = std::function<void(const PointerEvent&)>;

    virtual ~Pointer() = default;
    /// Where the pointer is now; global, y up.
    virtual Point location() const = 0;
    /// The buttons held now (`PointerButton` bits).
    virtual uint32_t pressedButtons() const = 0;

    /// Events that go to other apps (outside our windows). An inactive token when this system
    /// cannot watch other apps' events; callers then fall back to reading `location()`.
    [[nodiscard]] virtual ObserverToken addGlobalMonitor(PointerEventMask mask, Monitor monitor) = 0;
    /// Events that go to our own windows, before the window handles them. Presses inside our own
    /// open context menus are not reported.
    [[nodiscard]] virtual ObserverToken addLocalMonitor(PointerEventMask mask, Monitor monitor) = 0;
};

/// The monitors a pointer holds, each told of the event types in its mask.
class PointerMonitorList {
  public:
    explicit PointerMonitorList(std::function<void()> changed = {}) : list_(std::move(changed)) {}
    [[nodiscard]] ObserverToken add(PointerEventMask mask, Pointer::Monitor monitor) {
        return list_.add(Entry{mask, std::move(monitor)});
    }
    bool empty() const { return list_.empty(); }
    /// Whether any monitor wants events of `type`.
    bool wants(PointerEventType type) const {
        return list_.anyOf([type](const Entry& e) { return (e.mask & pointerEventBit(type)) != 0; });
    }
    void deliver(const PointerEvent& event) const {
        list_.forEach([&](const Entry& e) {
            if ((e.mask & pointerEventBit(event.type)) && e.monitor) e.monitor(event);
        });
    }

  private:
    struct Entry {
        PointerEventMask mask = 0;
        Pointer::Monitor monitor;
    };
    ObserverList<Entry> list_;
};

} // namespace Platform
