/*
 * Subscribes to the application's screen signals and to the geometry signals of each screen, and
 * funnels them all into one callback that is not told which of them fired.
 */
#include "UI/ScreenChangeWatch.h"

#include <QGuiApplication>
#include <QScreen>

ScreenChangeWatch::ScreenChangeWatch(QObject* parent, std::function<void()> changed)
    : QObject(parent), changed_(std::move(changed)) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // A screen added later has no geometry connections yet, so it is watched before the callback
    // runs.
    QObject::connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        changed_();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, this, [this] { changed_(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { changed_(); });
}

void ScreenChangeWatch::watch(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, this, [this] { changed_(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, this, [this] { changed_(); });
}
