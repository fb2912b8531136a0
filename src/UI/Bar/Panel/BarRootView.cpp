#include "UI/Bar/Panel/BarRootView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>

BarRootView::BarRootView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAcceptDrops(true);
}

Point BarRootView::windowPoint(QPointF local) const {
    return {local.x(), height() - local.y()};
}

std::vector<std::string> BarRootView::filePaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

bool BarRootView::deliver(Platform::PointerEventType type, QMouseEvent* event) {
    if (!onPointerEvent) return false;
    Platform::PointerEvent e;
    e.type = type;
    // From the event's place on the screen, not in the window: the window may have moved since the
    // event was made (the bar follows a drag), and the screen place holds either way.
    const Point wp = windowPoint(mapFromGlobal(event->globalPosition()));
    const Rect frame = windowFrame ? windowFrame() : Rect{};
    e.location = {frame.x + wp.x, frame.y + wp.y};
    if (event->modifiers() & Qt::MetaModifier) e.modifierFlags |= Platform::PointerModifier::control;
    if (event->modifiers() & Qt::ControlModifier) e.modifierFlags |= Platform::PointerModifier::control;
    if (event->modifiers() & Qt::ShiftModifier) e.modifierFlags |= Platform::PointerModifier::shift;
    if (event->modifiers() & Qt::AltModifier) e.modifierFlags |= Platform::PointerModifier::option;
    return onPointerEvent(e);
}

void BarRootView::mousePressEvent(QMouseEvent* event) {
    using T = Platform::PointerEventType;
    const T type = event->button() == Qt::LeftButton    ? T::leftDown
                   : event->button() == Qt::RightButton ? T::rightDown
                                                        : T::otherDown;
    event->setAccepted(deliver(type, event));
}

void BarRootView::mouseReleaseEvent(QMouseEvent* event) {
    using T = Platform::PointerEventType;
    const T type = event->button() == Qt::LeftButton    ? T::leftUp
                   : event->button() == Qt::RightButton ? T::rightUp
                                                        : T::otherUp;
    event->setAccepted(deliver(type, event));
}

void BarRootView::mouseMoveEvent(QMouseEvent* event) {
    using T = Platform::PointerEventType;
    // A hook may close the bar, and with it this view, before the hover is reported.
    const QPointer<BarRootView> self(this);
    if (event->buttons() & Qt::LeftButton)
        deliver(T::leftDragged, event);
    else if (event->buttons() & Qt::RightButton)
        deliver(T::rightDragged, event);
    else if (event->buttons())
        deliver(T::otherDragged, event);
    else
        deliver(T::moved, event);
    // Hover follows plain moves only: a held button is a press or a drag, and opens no preview.
    if (self && onHover && !event->buttons()) onHover(windowPoint(event->position()));
}

void BarRootView::leaveEvent(QEvent*) {
    if (onHover) onHover(std::nullopt);
}

void BarRootView::dragEnterEvent(QDragEnterEvent* event) {
    const int op =
        onDragOperation ? onDragOperation(filePaths(event->mimeData()), windowPoint(event->position())) : 0;
    // Enter is accepted whenever files come, so moves keep arriving and can change the answer.
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
    (void)op;
}

void BarRootView::dragMoveEvent(QDragMoveEvent* event) {
    const int op =
        onDragOperation ? onDragOperation(filePaths(event->mimeData()), windowPoint(event->position())) : 0;
    if (op == 0) {
        event->ignore();
        return;
    }
    event->setDropAction(op == 16 ? Qt::MoveAction : op == 4 ? Qt::LinkAction : Qt::CopyAction);
    event->accept();
}

void BarRootView::dragLeaveEvent(QDragLeaveEvent*) {
    if (onDragEnded) onDragEnded();
}

void BarRootView::dropEvent(QDropEvent* event) {
    const QPointer<BarRootView> self(this);
    const bool taken = onDrop && onDrop(filePaths(event->mimeData()), windowPoint(event->position()));
    if (taken)
        event->acceptProposedAction();
    else
        event->ignore();
    if (self && onDragEnded) onDragEnded();
}
