#pragma once
#include <memory>
#include <vector>

#include "Platform/Pointer.h"

namespace Platform {
class QtPointer;
}

namespace Platform::X11 {

class X11Desktop;

/// The pointer of the X11 desktop: where it is and which buttons are held, read from the server;
/// global monitors from XInput 2 raw events on the root window, asked for only while a monitor
/// exists; local monitors (our own windows) through Qt.
class X11Pointer final : public Pointer {
  public:
    X11Pointer(X11Desktop& desk, QtPointer& local);
    ~X11Pointer() override;

    Point location() const override;
    uint32_t pressedButtons() const override;
    ObserverToken addGlobalMonitor(PointerEventMask mask, Monitor monitor) override;
    ObserverToken addLocalMonitor(PointerEventMask mask, Monitor monitor) override;

    /// One XInput 2 event of the desktop's connection (main thread).
    void rawEvent(const void* event);
    /// The extension's major opcode; 0 when the server has no XInput 2.
    uint8_t opcode() const { return opcode_; }

  private:
    void syncSelection();
    void select(bool want);

    X11Desktop& desk_;
    QtPointer& local_;
    uint8_t opcode_ = 0;
    bool selected_ = false;
    uint32_t held_ = 0;
    PointerMonitorList monitors_{[this] { syncSelection(); }};
};

} // namespace Platform::X11
