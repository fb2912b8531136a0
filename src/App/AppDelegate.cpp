#include "App/AppDelegate.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "UI/Bar/EmptyTextWidthWatcher.h"

AppDelegate::AppDelegate(std::unique_ptr<AppPlatform> root) : root_(std::move(root)) {}

AppDelegate::~AppDelegate() {
    if (root_) root_->desktop().stop();
}

void AppDelegate::applicationDidFinishLaunching(bool showSimulatedWorld) {
    if (launched_) return;
    launched_ = true;
    emptyTextWidth_ = std::make_unique<EmptyTextWidthWatcher>();
    root_->desktop().start();
    if (showSimulatedWorld) root_->showWorldView([this] { terminate(); });
}

void AppDelegate::terminate() {
    // Queued, so that a menu action or event handler asking for it returns before the loop ends.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
