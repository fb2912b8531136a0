#include "UI/WheelScrollsPage.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace {

bool turnsWithTheWheel(const QWidget* w) {
    return qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

} // namespace

WheelScrollsPage::WheelScrollsPage(QAbstractScrollArea* page) : QObject(page), page_(page) {
    // The controls come and go with the page's rows, so the watch is on every widget's events;
    // it looks at two kinds and costs nothing while no event arrives.
    if (qApp) qApp->installEventFilter(this);
}

bool WheelScrollsPage::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Show) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !turnsWithTheWheel(w) || !page_->viewport()->isAncestorOf(w)) return false;
    if (type == QEvent::Show) {
        // The toolkit focuses a wheel-focus control under the wheel before anyone sees the event;
        // a control of the page is focused by a click or Tab only.
        if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (w->hasFocus()) return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    QWidget* viewport = page_->viewport();
    QWheelEvent forwarded(w->mapTo(viewport, wheel->position()), wheel->globalPosition(), wheel->pixelDelta(),
                          wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                          wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(viewport, &forwarded);
    return true;
}
