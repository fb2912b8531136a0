#include "App/AppDelegate.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "Platform/Sim/SimWorldView.h"

AppDelegate::AppDelegate(std::unique_ptr<CompositionRoot> root) : root_(std::move(root)) {}

AppDelegate::~AppDelegate() {
    delete worldView_.data();
    if (root_) root_->desktop().stop();
}

void AppDelegate::applicationDidFinishLaunching(bool showSimulatedWorld) {
    if (launched_) return;
    launched_ = true;
    root_->desktop().start();
    if (showSimulatedWorld && root_->simDesktop()) {
        worldView_ = new Platform::Sim::SimWorldView(*root_->simDesktop());
        worldView_->onQuit = [this] { terminate(); };
        worldView_->show();
    }
}

void AppDelegate::terminate() {
    // Queued, so that a menu action or event handler asking for it returns before the loop ends.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
