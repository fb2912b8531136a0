/*
 * Builds the About window once around its view, fits it to the content and centres it on the
 * primary screen. Closing only hides it; the destructor deletes it together with the view, which
 * the window owns through its layout.
 */
#include "UI/About/AboutWindowController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

AboutWindowController::AboutWindowController(AboutModel& model, AboutView::Texts texts, QPixmap icon)
    : model_(model) {
    window_ = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window_->setWindowTitle("About Tavrelin");
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->resize(340, 300);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    hosting_ = new AboutView(model_, std::move(texts), std::move(icon));
    layout->addWidget(hosting_);
    // Comes before the centring, which uses the fitted size: a 340 × 300 window in a 1920 × 1080
    // area at the origin goes to 789, 389.
    fit();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_->move(area.center() - QPoint(window_->width() / 2, window_->height() / 2));
    }
}

AboutWindowController::~AboutWindowController() {
    delete window_.data();
}

void AboutWindowController::fit() {
    if (!window_ || !hosting_) return;
    hosting_->adjustSize();
    const QSize fitting = hosting_->sizeHint();
    if (fitting.width() <= 0 || fitting.height() <= 0) return;
    // Qt keeps the top-left corner when resizing, which is the edge the window should hold.
    window_->resize(fitting);
}

void AboutWindowController::showWindow() {
    // The pointer clears itself if the window is destroyed elsewhere.
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}
