/*
 * Keeps one measured text width, refreshed from an event filter on the application object. Readers
 * of width() get the stored number and see a font change when they next ask.
 */
#include "UI/Bar/Panel/EmptyTextWidthWatcher.h"

#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>

#include "Engine/Rules/BarLayout.h"
#include "UI/SystemFont.h"

EmptyTextWidthWatcher::EmptyTextWidthWatcher() {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    remeasure();
}

EmptyTextWidthWatcher::~EmptyTextWidthWatcher() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

double EmptyTextWidthWatcher::measure(const QFont& appFont) {
    QFont font = appFont;
    font = SystemFont::sized(font, BarLayout::emptyTextPointSize);
    // Rounded up so the text is not cut: 80.2 becomes 81.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(QString::fromUtf8(BarLayout::emptyText)));
}

bool EmptyTextWidthWatcher::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application sees other objects' events too, so both the receiver and the
    // type are checked.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationFontChange)
        remeasure();
    return false;
}

void EmptyTextWidthWatcher::remeasure() {
    // Fonts need a GUI application; without one the width stays as it was.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    width_ = measure(QGuiApplication::font());
}
