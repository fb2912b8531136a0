#include "App/AppDelegate.h"

#include <QCoreApplication>
#include <QMetaObject>

AppDelegate::AppDelegate(std::unique_ptr<CompositionRoot> root) : root_(std::move(root)) {}

AppDelegate::~AppDelegate() {
    if (root_) root_->desktop().stop();
}

void AppDelegate::applicationDidFinishLaunching() {
    if (launched_) return;
    launched_ = true;
    root_->desktop().start();
}

void AppDelegate::terminate() {
    // Queued, so that a menu action or event handler asking for it returns before the loop ends.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
