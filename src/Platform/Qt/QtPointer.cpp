/*
 * Turns Qt's mouse events into PointerEvents for the local monitors, and answers where the pointer
 * is and which buttons are down. Adding a monitor goes through local_, whose callback is
 * syncFilter; that puts a Filter on the application object or takes it off again. The filter sees
 * an event before its widget does, translates it, hands it to local_ and lets the event itself go
 * on. The position and button queries ask Qt directly and work without a filter.
 */
#include "Platform/Qt/QtPointer.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Screens.h"
#include "Platform/Support/QtInput.h"

namespace Platform {

namespace {
// Measures from the bottom left corner of the primary screen with y growing upwards, where Qt's y
// grows downwards. On a primary screen of 1920 by 1080 at (0, 0), Qt's (100, 200) becomes (100,
// 880). Without a screen the height counts as 0.
Point qtPointerToYUp(QPointF global) {
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect primary = s ? s->geometry() : QRect();
    return Point{global.x() - primary.x(), primary.height() - (global.y() - primary.y())};
}

// A press or release is named by the button that changed, a move by the buttons held. For moves
// left wins over right and right over other, so left and right held together give leftDragged.
std::optional<PointerEventType> qtPointerType(QEvent::Type type, Qt::MouseButton button,
                                              Qt::MouseButtons held) {
    const uint32_t b = QtInput::buttons(button);
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return b == PointerButton::right   ? PointerEventType::rightDown
               : b == PointerButton::other ? PointerEventType::otherDown
                                           : PointerEventType::leftDown;
    case QEvent::MouseButtonRelease:
        return b == PointerButton::right   ? PointerEventType::rightUp
               : b == PointerButton::other ? PointerEventType::otherUp
                                           : PointerEventType::leftUp;
    case QEvent::MouseMove: {
        const uint32_t h = QtInput::buttons(held);
        if (h & PointerButton::left) return PointerEventType::leftDragged;
        if (h & PointerButton::right) return PointerEventType::rightDragged;
        if (h & PointerButton::other) return PointerEventType::otherDragged;
        return PointerEventType::moved;
    }
    default:
        return std::nullopt;
    }
}
} // namespace

class QtPointer::Filter final : public QObject {
  public:
    explicit Filter(QtPointer& owner) : owner_(owner) { qApp->installEventFilter(this); }
    ~Filter() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The QWindow that receives the event ahead of its widget is passed over here.
        if (!widget) return false;
        const auto type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
            type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt hands an ignored event on to the parents: report it once.
        if (type == lastType_ && mouse->globalPosition() == lastGlobal_ && mouse->timestamp() == lastTime_)
            return false;
        lastType_ = type;
        lastGlobal_ = mouse->globalPosition();
        lastTime_ = mouse->timestamp();
        // Presses in our own context menus are the menu's business.
        if (qobject_cast<QMenu*>(widget->window())) return false;
        const auto kind = qtPointerType(type, mouse->button(), mouse->buttons());
        if (!kind) return false;
        PointerEvent e;
        e.type = *kind;
        e.location = qtPointerToYUp(mouse->globalPosition());
        const PanelWindow* panel = owner_.panels_.panelOfWidget(widget->window());
        // 0 stands for a window that is none of our panels.
        e.windowNumber = panel ? panel->windowNumber() : 0;
        e.modifierFlags = QtInput::modifiers(mouse->modifiers());
        // A double click arrives as press, release, double click, release, which gives the counts
        // 1, 0, 2, 0.
        e.clickCount = type == QEvent::MouseButtonDblClick ? 2 : (type == QEvent::MouseButtonPress ? 1 : 0);
        // Qt counts in milliseconds, the event in seconds: 1500 becomes 1.5.
        e.timestamp = double(mouse->timestamp()) / 1000.0;
        owner_.local_.deliver(e);
        return false;
    }

  private:
    QtPointer& owner_;
    QEvent::Type lastType_ = QEvent::None;
    QPointF lastGlobal_;
    quint64 lastTime_ = 0;
};

QtPointer::QtPointer(QtPanelHost& panels) : panels_(panels) {}

QtPointer::~QtPointer() {
    // Members are destroyed in reverse order, local_ before filter_, so the filter is taken off
    // here while the list it delivers to still exists.
    filter_.reset();
}

Point QtPointer::location() const {
    return qtPointerToYUp(QPointF(QCursor::pos()));
}

uint32_t QtPointer::pressedButtons() const {
    return QtInput::buttons(QGuiApplication::mouseButtons());
}

ObserverToken QtPointer::addGlobalMonitor(PointerEventMask, Monitor) {
    return ObserverToken{};
}

ObserverToken QtPointer::addLocalMonitor(PointerEventMask mask, Monitor monitor) {
    return local_.add(mask, std::move(monitor));
}

void QtPointer::syncFilter() {
    // Nothing watches our events while nobody asks.
    if (local_.empty())
        filter_.reset();
    else if (!filter_)
        filter_ = std::make_unique<Filter>(*this);
}

} // namespace Platform
