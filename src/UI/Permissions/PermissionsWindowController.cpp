#include "UI/Permissions/PermissionsWindowController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "UI/Permissions/GuideWidgets.h"
#include "UI/ScreenChangeWatch.h"
#include "UI/WindowCloseFilter.h"

namespace {

constexpr double permissionsPollInterval = 1.0;
constexpr double permissionsPollTolerance = 0.2;
constexpr double permissionsRefitDelay = 0.05;

QRect permissionsVisibleArea(const QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

/// Return and Enter press the page's default button. Qt does this only inside dialogs; this window
/// is a plain one, so it hears the keys its widgets leave unused.
class PermissionsReturnKey : public QObject {
  public:
    PermissionsReturnKey(QObject* parent, PermissionsView* view) : QObject(parent), view_(view) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !view_) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        return view_->pressDefaultButton();
    }

  private:
    QPointer<PermissionsView> view_;
};

} // namespace

std::optional<QRect> PermissionsWindowController::fittedFrame(const QRect& current, const QSize& wanted,
                                                              const QRect& visible) {
    if (wanted.width() <= 0 || wanted.height() <= 0) return std::nullopt;
    QRect target(current.topLeft(), wanted);
    if (visible.isValid()) {
        // Never taller than the screen's visible area, and moved back inside it when growing
        // downwards (or a former position) would leave part of the window off screen.
        target.setHeight(std::min(target.height(), visible.height()));
        if (target.bottom() > visible.bottom()) target.moveBottom(visible.bottom());
        if (target.top() < visible.top()) target.moveTop(visible.top());
        if (target.right() > visible.right()) target.moveRight(visible.right());
        if (target.left() < visible.left()) target.moveLeft(visible.left());
    }
    if (target == current) return std::nullopt;
    return target;
}

PermissionsWindowController::PermissionsWindowController(std::unique_ptr<PermissionsModel> model,
                                                         Platform::RunLoop& loop,
                                                         std::function<bool(Platform::SettingsPane)> openPane)
    : model_(std::move(model)), loop_(loop) {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                            Qt::CustomizeWindowHint);
    window->setWindowTitle("Permissions (Tavrelin)");
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, GuideWidgets::Colours::windowBackground());
    window->setPalette(pal);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    view_ = new PermissionsView(*model_, std::move(openPane), window);
    layout->addWidget(view_, 0, Qt::AlignTop);
    window->resize(PermissionsView::width, 300);
    window_ = window;
    fitWindow();
    const QRect area = permissionsVisibleArea(window);
    if (area.isValid()) {
        QRect frame = window->geometry();
        frame.moveCenter(area.center());
        window->move(frame.topLeft());
    }
    const auto weak = life_.weak();
    modelTokens_ = model_->observeAll([this, weak] {
        // Several fields change in one poll; each asks for a refit that costs nothing when the
        // size already matches.
        std::erase_if(refits_, [](const Platform::ScopedCancellable& c) { return !c.isActive(); });
        refits_.push_back(loop_.postAfter(permissionsRefitDelay, [weak] {
            if (auto* self = weak.get()) self->fitWindow();
        }));
    });
    // A display's resolution or work area changed: the window fits inside it again.
    new ScreenChangeWatch(window, [weak] {
        if (auto* self = weak.get()) self->fitWindow();
    });
    closeFilter_ = new WindowCloseFilter(window, [weak] {
        if (auto* self = weak.get()) self->windowClosed();
    });
    window->installEventFilter(closeFilter_);
    window->installEventFilter(new PermissionsReturnKey(window, view_));
}

PermissionsWindowController::~PermissionsWindowController() {
    life_.end();
    timer_.cancel();
    modelTokens_.clear();
    delete window_.data();
}

void PermissionsWindowController::showAt(PermissionsPage page) {
    model_->open(page);
    startPolling();
    fitWindow();
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void PermissionsWindowController::startPolling() {
    if (timer_.isActive()) return;
    const auto weak = life_.weak();
    timer_ = loop_.timer(permissionsPollInterval, permissionsPollTolerance, true, [weak] {
        if (auto* self = weak.get()) self->model_->poll();
    });
}

void PermissionsWindowController::fitWindow() {
    if (!window_ || !view_) return;
    view_->layout()->activate();
    const int h = view_->heightForWidth(PermissionsView::width);
    const QSize wanted(PermissionsView::width, h);
    const auto frame = fittedFrame(window_->geometry(), wanted, permissionsVisibleArea(window_));
    // The person does not resize this window: it always has its fitted size. A frame that already
    // fits is left alone, so repeated refits never move the window.
    const QSize size = frame ? frame->size() : window_->size();
    if (window_->minimumSize() != size || window_->maximumSize() != size) window_->setFixedSize(size);
    if (frame) window_->setGeometry(*frame);
}

void PermissionsWindowController::close() {
    if (window_) window_->close();
}

bool PermissionsWindowController::isVisible() const {
    return window_ && window_->isVisible();
}

void PermissionsWindowController::windowClosed() {
    timer_.cancel();
    if (onClose) onClose();
}
