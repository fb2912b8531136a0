#pragma once
#include <memory>
#include <vector>

#include "Platform/Pointer.h"

namespace Platform {

class QtPanelHost;

/// The pointer of the real display, over Qt. Qt sees only events that go to our own windows, so
/// there is no global monitor (callers read `location()` instead); the local one watches our
/// windows' mouse events through an application event filter that exists only while a local
/// monitor does.
class QtPointer final : public Pointer {
  public:
    /// `panels` tells which of our windows an event went to.
    explicit QtPointer(QtPanelHost& panels);
    ~QtPointer() override;
    QtPointer(const QtPointer&) = delete;
    QtPointer& operator=(const QtPointer&) = delete;

    Point location() const override;
    uint32_t pressedButtons() const override;
    /// Always an inactive token: Qt cannot watch other apps' events.
    ObserverToken addGlobalMonitor(PointerEventMask mask, Monitor monitor) override;
    ObserverToken addLocalMonitor(PointerEventMask mask, Monitor monitor) override;

  private:
    class Filter;
    void syncFilter();

    QtPanelHost& panels_;
    std::unique_ptr<Filter> filter_;
    PointerMonitorList local_{[this] { syncFilter(); }};
};

} // namespace Platform
