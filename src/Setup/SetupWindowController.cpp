/*
 * Builds the setup window, keeps its model current and reports its closing once. The timer and
 * this app's activation both poll the model, and a screen change reloads its displays; the view
 * then follows the model by itself. These callbacks hold the controller weakly and do nothing once
 * it is gone. A close by the user or by close() reaches windowClosed() through the event filter,
 * which stops the sources before it calls onClose.
 */
#include "Setup/SetupWindowController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "Platform/Screens.h"
#include "Platform/Workspace.h"
#include "UI/WindowCloseFilter.h"

namespace {

constexpr double setupPollInterval = 1.0;
constexpr double setupPollTolerance = 0.2;

} // namespace

SetupWindowController::SetupWindowController(std::unique_ptr<SetupModel> model, Platform::RunLoop& loop,
                                             Platform::Workspace& workspace, Platform::Screens& screens,
                                             QPixmap appIcon)
    : model_(std::move(model)), loop_(loop), workspace_(workspace) {
    // CustomizeWindowHint drops the default decorations, leaving the title and close button asked
    // for here.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                            Qt::CustomizeWindowHint);
    window->setWindowTitle("Welcome to Tavrelin");
    // Closing only hides the window, so window_ and view_ stay valid until the destructor.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SetupView(*model_, std::move(appIcon), window);
    layout->addWidget(view_);
    window->setFixedSize(SetupView::viewWidth, SetupView::viewHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The fixed size is set by now, so the centring counts with 640 × 520: in an available
        // area of 1920 × 1080 at the origin, the top-left corner lands at 640, 280.
        QRect frame = window->geometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window_ = window;

    const auto weak = life_.weak();
    window->installEventFilter(new WindowCloseFilter(window, [weak] {
        if (auto* self = weak.get()) self->windowClosed();
    }));
    Platform::Workspace* ws = &workspace_;
    // The user typically comes back from the system's settings after granting a permission.
    activeObserver_ = workspace_.notificationCenter().observe(Platform::Workspace::appActivated, nullptr,
                                                              [weak, ws](const Platform::RunningApp& app) {
                                                                  // Activations of other apps are ignored.
                                                                  if (app.pid != ws->ownProcessID()) return;
                                                                  if (auto* self = weak.get())
                                                                      self->model_->poll();
                                                              });
    screenObserver_ = screens.notificationCenter().observe(Platform::Screens::didChangeScreenParameters,
                                                           nullptr, [weak](const Platform::Notification&) {
                                                               if (auto* self = weak.get())
                                                                   self->model_->reloadDisplays();
                                                           });
}

// The lifetime ends first, so a callback during teardown, the close filter's included, finds no
// controller and onClose is not called. The window is deleted here, while model_ still exists,
// because its view holds a reference to the model.
SetupWindowController::~SetupWindowController() {
    life_.end();
    timer_.cancel();
    activeObserver_.reset();
    screenObserver_.reset();
    delete window_.data();
}

void SetupWindowController::startPolling() {
    if (timer_.isActive()) return;
    const auto weak = life_.weak();
    timer_ = loop_.timer(setupPollInterval, setupPollTolerance, true, [weak] {
        if (auto* self = weak.get()) self->model_->poll();
    });
}

void SetupWindowController::showWindow() {
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// Sends a real close event, so the filter runs as it does for the close button.
void SetupWindowController::close() {
    if (window_) window_->close();
}

void SetupWindowController::windowClosed() {
    if (closed_) return;
    // Set before the hook runs, so onClose sees isVisible() as false and a repeated close does not
    // call it again.
    closed_ = true;
    timer_.cancel();
    activeObserver_.reset();
    screenObserver_.reset();
    if (onClose) onClose();
}
