#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Platform/Pointer.h"

namespace Platform {
class PanelWindow;
}

namespace Platform::Sim {

class SimDesktop;
class SimPanelHost;

/// The pointer of the simulated desktop. It moves and presses only on command (`SimDesktop::movePointer`,
/// `pressButton`, `releaseButton`): events over our panels go to the local monitors and then to the
/// panel's widgets as Qt mouse events; other events go to the global monitors, and a press on another
/// app's window brings that app forward. A press on a panel holds the pointer to it until the last
/// button is released, as a real window system does.
///
/// A pop-up menu of ours holds the pointer while it is open, as the window system grants the grab the
/// menu asks for: the widgets under the pointer get a leave when the first one opens and, when the
/// last one closes, those under the pointer then get an enter.
///
/// `followRealPointer` makes it follow the pointer of the real display the app runs on.
class SimPointer final : public Pointer {
  public:
    SimPointer(SimDesktop& desk, SimPanelHost& panels);
    ~SimPointer() override;
    SimPointer(const SimPointer&) = delete;
    SimPointer& operator=(const SimPointer&) = delete;

    Point location() const override { return location_; }
    uint32_t pressedButtons() const override { return buttons_; }
    ObserverToken addGlobalMonitor(PointerEventMask mask, Monitor monitor) override;
    ObserverToken addLocalMonitor(PointerEventMask mask, Monitor monitor) override;

    /// False makes global monitors impossible, as on a system that cannot watch other apps.
    void setGlobalMonitorAvailable(bool available) { globalAvailable_ = available; }

    /// Global, y up.
    void move(Point location, uint64_t modifiers);
    /// `button` is one `PointerButton` bit.
    void press(uint32_t button, uint64_t modifiers);
    void release(uint32_t button, uint64_t modifiers);

    /// While on, real mouse events on this app's windows move the simulated pointer and reach the
    /// monitors (those on the backdrop as events of other apps).
    void followRealPointer(bool on);

    /// While on, the app is busy: the pointer still moves and presses at once, but its events wait in
    /// the app's queue, as a window system keeps them for a client that is not reading. Turned off,
    /// the queue is delivered in order, each event with the place and buttons it was made with.
    void holdEvents(bool on);
    bool holdingEvents() const { return holding_; }

  private:
    class RealFollower;
    class PopUpGrab;
    PointerEvent makeEvent(PointerEventType type, PanelWindow* target, uint64_t modifiers) const;
    /// Sends a Qt mouse event to the widget of `panel` under the pointer (or the one holding it).
    void sendToWidget(PanelWindow* panel, int qtType, uint32_t button, uint64_t modifiers);
    /// Runs `delivery` now, or queues it while the app is busy.
    void dispatch(std::function<void()> delivery);
    /// A real mouse event of type `qtType` on one of our windows, at `screen` (Qt screen coordinates).
    void followReal(QWidget* window, int qtType, QPoint screen, uint32_t button, uint32_t buttons,
                    uint64_t modifiers);
    void updateHover(PanelWindow* panel);
    /// Leave and enter events for the pointer now over `now` (null: over none of our widgets).
    void deliverHover(QWidget* now, QPoint screen);
    void bringForwardAtPointer();
    /// A pop-up menu took the pointer, or the last one let it go.
    void popUpGrabChanged(bool grabbed);

    SimDesktop& desk_;
    SimPanelHost& panels_;
    Point location_;
    uint32_t buttons_ = 0;
    bool globalAvailable_ = true;
    PointerMonitorList global_;
    PointerMonitorList local_;
    /// The panel a press went to, until the last button is released.
    uint32_t grabPanel_ = 0;
    QPointer<QWidget> grabWidget_;
    QPointer<QWidget> hovered_;
    double lastPressTime_ = -1;
    Point lastPressLocation_;
    int clickCount_ = 0;
    std::unique_ptr<RealFollower> follower_;
    std::unique_ptr<PopUpGrab> popUpGrab_;
    bool poppedUp_ = false;
    /// Set while our own synthetic Qt events are delivered.
    bool dispatching_ = false;
    bool holding_ = false;
    std::vector<std::function<void()>> held_;
};

} // namespace Platform::Sim
