/*
 * Turns scripted pointer actions into monitor events and Qt mouse events, and can follow the real
 * mouse as well. move, press and release pick a target: the panel holding the grab, or else the
 * one under the pointer. With a target, local monitors hear the event before the widget gets it;
 * without one, global monitors do. These deliveries go through dispatch, so holdEvents can delay
 * them in order while location_ and buttons_ change at once. Real events come from RealFollower to
 * followReal, which calls the monitors directly and sends nothing to widgets, since Qt does that
 * itself.
 */
#include "Platform/Sim/SimPointer.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimPanelHost.h"
#include "Platform/Sim/SimWorldView.h"
#include "Platform/Support/QtInput.h"

namespace Platform::Sim {

namespace {
constexpr double simDoubleClickSeconds = 0.5;
constexpr double simDoubleClickDistance = 4;

// A value that is neither right nor other counts as left.
PointerEventType simDownType(uint32_t button) {
    if (button == PointerButton::right) return PointerEventType::rightDown;
    if (button == PointerButton::other) return PointerEventType::otherDown;
    return PointerEventType::leftDown;
}

PointerEventType simUpType(uint32_t button) {
    if (button == PointerButton::right) return PointerEventType::rightUp;
    if (button == PointerButton::other) return PointerEventType::otherUp;
    return PointerEventType::leftUp;
}

// With several buttons held, left wins over right and right over other, so left and right together
// give leftDragged.
PointerEventType simMoveType(uint32_t buttons) {
    if (buttons & PointerButton::left) return PointerEventType::leftDragged;
    if (buttons & PointerButton::right) return PointerEventType::rightDragged;
    if (buttons & PointerButton::other) return PointerEventType::otherDragged;
    return PointerEventType::moved;
}
} // namespace

/// Watches real mouse events on this app's windows while the app runs on a real display.
class SimPointer::RealFollower final : public QObject {
  public:
    explicit RealFollower(SimPointer& pointer) : pointer_(pointer) { qApp->installEventFilter(this); }
    ~RealFollower() override { qApp->removeEventFilter(this); }

    // Only listens: each path returns false, so the event still reaches its widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
            type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
            return false;
        // Our own synthetic events were reported when they were made.
        if (pointer_.dispatching_ || !event->spontaneous()) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt hands an ignored event on to the parents: report it once.
        const QPointF global = mouse->globalPosition();
        if (type == lastType_ && global == lastGlobal_ && mouse->timestamp() == lastTime_) return false;
        lastType_ = type;
        lastGlobal_ = global;
        lastTime_ = mouse->timestamp();
        // Passes the top-level window, not the widget hit, because followReal compares it with the
        // panels' own widgets.
        pointer_.followReal(widget->window(), type, global.toPoint(), QtInput::buttons(mouse->button()),
                            QtInput::buttons(mouse->buttons()), QtInput::modifiers(mouse->modifiers()));
        return false;
    }

  private:
    SimPointer& pointer_;
    QEvent::Type lastType_ = QEvent::None;
    QPointF lastGlobal_;
    quint64 lastTime_ = 0;
};

/// Sees our pop-up menus open and close.
class SimPointer::PopUpGrab final : public QObject {
  public:
    explicit PopUpGrab(SimPointer& pointer) : pointer_(pointer) {
        if (qApp) qApp->installEventFilter(this);
    }
    ~PopUpGrab() override {
        if (qApp) qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || widget->windowType() != Qt::Popup) return false;
        const bool before = isOpen();
        // Drops this widget and those already destroyed, so a repeated Show cannot list a menu
        // twice and a menu deleted without a Hide does not linger.
        std::erase_if(open_, [widget](const QPointer<QWidget>& w) { return !w || w == widget; });
        if (type == QEvent::Show) open_.emplace_back(widget);
        // Only the first menu to open and the last to close are reported; a submenu opening or
        // closing over an open menu changes nothing.
        if (isOpen() != before) pointer_.popUpGrabChanged(isOpen());
        return false;
    }

  private:
    bool isOpen() const { return !open_.empty(); }
    SimPointer& pointer_;
    std::vector<QPointer<QWidget>> open_;
};

SimPointer::SimPointer(SimDesktop& desk, SimPanelHost& panels) : desk_(desk), panels_(panels) {
    popUpGrab_ = std::make_unique<PopUpGrab>(*this);
    std::lock_guard lock(desk_.mutex_);
    const auto& world = desk_.world_;
    const double h = world.displays.empty() ? 0 : world.displays.front().bounds.height;
    // The world keeps the pointer y down, while location_ is y up: with a main display 900 high,
    // 100 becomes 800.
    location_ = Point{world.pointer.x, h - world.pointer.y};
    globalAvailable_ = world.globalPointerMonitorAvailable;
}

SimPointer::~SimPointer() {
    // Both filters refer back to this object, so they are removed before its other members go.
    follower_.reset();
    popUpGrab_.reset();
}

void SimPointer::popUpGrabChanged(bool grabbed) {
    poppedUp_ = grabbed;
    // While a menu is open or a button holds the grab, no widget is hovered. When the menu closes,
    // the widget under the pointer gets its enter event without the pointer having to move.
    updateHover(grabbed || grabPanel_ != 0 ? nullptr : panels_.panelAt(location_));
}

ObserverToken SimPointer::addGlobalMonitor(PointerEventMask mask, Monitor monitor) {
    // The monitor is dropped here and the caller gets an empty token.
    if (!globalAvailable_) return ObserverToken{};
    return global_.add(mask, std::move(monitor));
}

ObserverToken SimPointer::addLocalMonitor(PointerEventMask mask, Monitor monitor) {
    return local_.add(mask, std::move(monitor));
}

// Window number 0 means that no panel was hit. Location and time are those of the action, so an
// event that is held back keeps them.
PointerEvent SimPointer::makeEvent(PointerEventType type, PanelWindow* target, uint64_t modifiers) const {
    PointerEvent e;
    e.type = type;
    e.location = location_;
    e.windowNumber = target ? target->windowNumber() : 0;
    e.modifierFlags = modifiers;
    e.timestamp = desk_.clock_.uptime();
    return e;
}

void SimPointer::move(Point location, uint64_t modifiers) {
    location_ = location;
    // During a grab the panel keeps getting moves outside its frame. If the grabbed panel no
    // longer exists the target is null, and the move goes to the global monitors.
    PanelWindow* target = grabPanel_ != 0 ? panels_.panel(grabPanel_) : panels_.panelAt(location_);
    const PointerEvent e = makeEvent(simMoveType(buttons_), target, modifiers);
    if (target) {
        dispatch([this, e] { local_.deliver(e); });
        // The panel under the pointer is looked up again, since a local monitor may just have
        // moved one.
        updateHover(grabPanel_ != 0 ? nullptr : panels_.panelAt(location_));
        sendToWidget(target, QEvent::MouseMove, 0, modifiers);
    } else {
        updateHover(nullptr);
        dispatch([this, e] { global_.deliver(e); });
    }
}

void SimPointer::press(uint32_t button, uint64_t modifiers) {
    const double now = desk_.clock_.uptime();
    // Each press is measured from the one before, whichever button it used. Presses in one place
    // at 10.0, 10.4 and 10.8 seconds count up by one each time, though the third is 0.8 after the
    // first; one at 11.6 starts again at 1.
    const bool again = now - lastPressTime_ <= simDoubleClickSeconds &&
                       std::hypot(location_.x - lastPressLocation_.x, location_.y - lastPressLocation_.y) <=
                           simDoubleClickDistance;
    clickCount_ = again ? clickCount_ + 1 : 1;
    lastPressTime_ = now;
    lastPressLocation_ = location_;
    buttons_ |= button;

    PanelWindow* target = grabPanel_ != 0 ? panels_.panel(grabPanel_) : panels_.panelAt(location_);
    PointerEvent e = makeEvent(simDownType(button), target, modifiers);
    e.clickCount = clickCount_;
    if (target) {
        // From now until the last button is up, events go to this panel wherever the pointer is.
        grabPanel_ = target->windowNumber();
        dispatch([this, e] { local_.deliver(e); });
        // Only the second click is sent as a double click; a third arrives as a plain press, with
        // the full count in the monitors' event alone.
        sendToWidget(target, clickCount_ == 2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
                     button, modifiers);
        return;
    }
    dispatch([this, e] { global_.deliver(e); });
    bringForwardAtPointer();
}

void SimPointer::bringForwardAtPointer() {
    // A press on another app's window brings the app forward with that window in front.
    const uint32_t windowID = desk_.windowAt(location_);
    if (windowID == 0) return;
    const auto w = desk_.window(windowID);
    // Only ordinary windows (layer 0) of other processes come forward. The app is activated before
    // the raise, so the pressed window has the last word on the order.
    if (w && w->layer == 0 && w->pid != desk_.ownPID()) {
        desk_.activateApp(w->pid);
        desk_.raiseWindow(windowID);
    }
}

void SimPointer::release(uint32_t button, uint64_t modifiers) {
    // A release without a matching press is ignored.
    if (!(buttons_ & button)) return;
    buttons_ &= ~button;
    // Chosen before the grab ends below, so the panel that got the press also gets the release,
    // even with the pointer elsewhere.
    PanelWindow* target = grabPanel_ != 0 ? panels_.panel(grabPanel_) : panels_.panelAt(location_);
    PointerEvent e = makeEvent(simUpType(button), target, modifiers);
    e.clickCount = clickCount_;
    if (buttons_ == 0) grabPanel_ = 0;
    if (target) {
        dispatch([this, e] { local_.deliver(e); });
        sendToWidget(target, QEvent::MouseButtonRelease, button, modifiers);
    } else {
        dispatch([this, e] { global_.deliver(e); });
    }
    if (buttons_ == 0) {
        // Queued behind the release rather than done at once: a held release still has to find the
        // widget that took the press.
        dispatch([this] { grabWidget_ = nullptr; });
        updateHover(panels_.panelAt(location_));
    }
}

// Runs the delivery now, or queues it while events are held. Deliveries must therefore capture
// what they need by value, or check that it still exists.
void SimPointer::dispatch(std::function<void()> delivery) {
    if (holding_)
        held_.push_back(std::move(delivery));
    else
        delivery();
}

void SimPointer::holdEvents(bool on) {
    holding_ = on;
    if (on) return;
    // Taken out first, so a delivery that turns holding on again can fill held_ without disturbing
    // this loop.
    auto queued = std::move(held_);
    held_.clear();
    for (auto& delivery : queued)
        delivery();
}

void SimPointer::sendToWidget(PanelWindow* panel, int qtType, uint32_t button, uint64_t modifiers) {
    QWidget* top = panel->widget();
    if (!top || !top->isVisible()) return;
    // Where and with which buttons the event was made; its place in the window is taken against the
    // window as it stands now, as a window system does, even when the app reads it later.
    const QPoint screen = panels_.toScreen(Point{location_.x, desk_.mainDisplayHeight() - location_.y});
    // A pointer at screen (300, 200) over a window at (250, 180) gives (50, 20).
    const QPoint inTop = screen - top->geometry().topLeft();
    const uint32_t buttons = buttons_;
    // The QPointer turns null if the widget is destroyed while the event waits, and a window
    // hidden meanwhile gets nothing either.
    dispatch([this, window = QPointer<QWidget>(top), screen, inTop, qtType, button, buttons, modifiers] {
        QWidget* top = window.data();
        if (!top || !top->isVisible()) return;
        // The widget that took the press receives the events up to the release, as with Qt's own
        // mouse grab; otherwise the child under the pointer does, or the window itself.
        QWidget* receiver = grabWidget_;
        if (!receiver || receiver->window() != top) {
            QWidget* child = top->childAt(inTop);
            receiver = child ? child : top;
        }
        const auto type = static_cast<QEvent::Type>(qtType);
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) grabWidget_ = receiver;
        const QPointF local = receiver->mapFrom(top, QPointF(inTop));
        // Qt's move events name no single button; those held are in the buttons argument.
        const Qt::MouseButton qtButton = type == QEvent::MouseMove ? Qt::NoButton : QtInput::qtButton(button);
        QMouseEvent event(type, local, QPointF(inTop), QPointF(screen), qtButton, QtInput::qtButtons(buttons),
                          QtInput::qtModifiers(modifiers));
        // Marks the event as ours, so RealFollower does not report it a second time.
        dispatching_ = true;
        QApplication::sendEvent(receiver, &event);
        dispatching_ = false;
    });
}

void SimPointer::updateHover(PanelWindow* panel) {
    QPointer<QWidget> entered;
    QPoint screen;
    // While a menu holds the pointer, none of our other widgets is under it.
    if (panel && !poppedUp_ && panel->widget() && panel->widget()->isVisible()) {
        QWidget* top = panel->widget();
        screen = panels_.toScreen(Point{location_.x, desk_.mainDisplayHeight() - location_.y});
        QWidget* child = top->childAt(screen - top->geometry().topLeft());
        entered = child ? child : top;
    }
    // A null widget here means that nothing is hovered. One destroyed while the delivery waits
    // also reads as null, so the old widgets still get their leave events.
    dispatch([this, entered, screen] { deliverHover(entered.data(), screen); });
}

void SimPointer::deliverHover(QWidget* now, QPoint screen) {
    if (now == hovered_.data()) return;
    // Leave goes to the widgets the pointer left (innermost first), enter to those it entered.
    std::vector<QWidget*> oldChain, newChain;
    // Both chains run from the widget up to its window and stop there. Moving between two buttons
    // of one window sends a leave to the first and an enter to the second, while the parents they
    // share get neither.
    for (QWidget* w = hovered_; w; w = w->isWindow() ? nullptr : w->parentWidget())
        oldChain.push_back(w);
    for (QWidget* w = now; w; w = w->isWindow() ? nullptr : w->parentWidget())
        newChain.push_back(w);
    dispatching_ = true;
    for (QWidget* w : oldChain)
        if (std::find(newChain.begin(), newChain.end(), w) == newChain.end()) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(w, &leave);
        }
    // Walked in reverse, so parents are entered before their children.
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (std::find(oldChain.begin(), oldChain.end(), *it) == oldChain.end()) {
            const QPointF local = (*it)->mapFromGlobal(QPointF(screen));
            QEnterEvent enter(local, (*it)->window()->mapFromGlobal(QPointF(screen)), QPointF(screen));
            QApplication::sendEvent(*it, &enter);
        }
    dispatching_ = false;
    hovered_ = now;
}

void SimPointer::followRealPointer(bool on) {
    // Turning it on twice keeps the one follower, so events are not reported twice.
    if (on && !follower_) follower_ = std::make_unique<RealFollower>(*this);
    if (!on) follower_.reset();
}

void SimPointer::followReal(QWidget* window, int qtType, QPoint screen, uint32_t button, uint32_t buttons,
                            uint64_t modifiers) {
    const Point world = panels_.fromScreen(screen);
    // Stored in the same fields the scripted calls use, so either can carry on from where the
    // other left the pointer.
    location_ = Point{world.x, desk_.mainDisplayHeight() - world.y};
    buttons_ = buttons;
    const auto type = static_cast<QEvent::Type>(qtType);
    PointerEventType kind = simMoveType(buttons);
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) kind = simDownType(button);
    if (type == QEvent::MouseButtonRelease) kind = simUpType(button);
    // Presses in our own context menus are the menu's business.
    if (qobject_cast<QMenu*>(window)) return;
    PanelWindow* panel = nullptr;
    for (PanelWindow* p : panels_.visiblePanels())
        if (p->widget() == window) panel = p;
    PointerEvent e = makeEvent(kind, panel, modifiers);
    // Qt's double click counts as 2 and a plain press as 1; moves, drags and releases carry 0.
    e.clickCount = type == QEvent::MouseButtonDblClick ? 2 : (kind == simDownType(button) ? 1 : 0);
    // The backdrop stands for the other apps' windows and the desktop.
    if (dynamic_cast<SimWorldView*>(window)) {
        global_.deliver(e);
        if (kind == simDownType(button)) bringForwardAtPointer();
    } else {
        // Any other window of ours counts as local, with window number 0 when it is not a panel.
        local_.deliver(e);
    }
}

} // namespace Platform::Sim
