#include "UI/Settings/SettingsWindowController.h"

#include "UI/AccessibleButton.h"
#include "UI/ScreenChangeWatch.h"
#include "UI/WheelScrollsPage.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include "Platform/RunLoop.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Settings/SettingsSymbols.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsWindowFit.h"

namespace {

QIcon settingsToolbarIcon(const std::string& symbol) {
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f;
    f.setPixelSize(40);
    p.setFont(f);
    p.setPen(QColor(0x55, 0x55, 0x5a));
    p.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, SettingsSymbols::glyph(symbol));
    p.end();
    pm.setDevicePixelRatio(2);
    return QIcon(pm);
}

// Qt places windows y down from the primary screen's top; the fit rule works y up.
double settingsPrimaryHeight() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

Rect settingsYUp(const QRect& r, double primaryHeight) {
    return Rect{double(r.x()), primaryHeight - r.y() - r.height(), double(r.width()), double(r.height())};
}

} // namespace

class SettingsWindowController::Window : public QMainWindow {
  public:
    explicit Window(SettingsWindowController& owner) : owner_(owner) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        owner_.windowWillClose();
        hide();
        event->ignore();
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) owner_.windowDidBecomeKey();
        QMainWindow::changeEvent(event);
    }

  private:
    SettingsWindowController& owner_;
};

SettingsWindowController::SettingsWindowController(SettingsModel& model, Platform::RunLoop& loop)
    : model_(model), loop_(loop) {
    window_ = new Window(*this);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    window_->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    window_->resize(520, 300);

    auto* background = new QWidget;
    background->setAutoFillBackground(true);
    window_->setCentralWidget(background);
    scroll_ = new QScrollArea(background);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(false);
    new WheelScrollsPage(scroll_);
    auto* layout = new QVBoxLayout(background);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    toolbar_ = new QToolBar;
    toolbar_->setObjectName("TavrelinSettingsToolbar");
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    auto* group = new QActionGroup(toolbar_);
    group->setExclusive(true);
    for (SettingsPane pane : allSettingsPanes) {
        auto* action = new QAction(settingsToolbarIcon(std::string(symbol(pane))),
                                   QString::fromUtf8(title(pane).data()), toolbar_);
        action->setObjectName(QString::fromStdString(identifier(pane)));
        action->setCheckable(true);
        group->addAction(action);
        toolbar_->addAction(action);
        const std::string id = identifier(pane);
        QObject::connect(action, &QAction::triggered, toolbar_, [this, id] { paneSelected(id); });
        // A toolbar's buttons take no focus of their own, and a toggle of a checkable one would mark
        // it without choosing its pane: each item is one button that shows its pane when pressed.
        if (QWidget* item = toolbar_->widgetForAction(action)) {
            item->setAccessibleName(action->text());
            item->setFocusPolicy(Qt::TabFocus);
            AccessibleButton::attach(
                item, {[action] { action->trigger(); }, [action] { return action->isChecked(); }, {}});
        }
    }
    window_->addToolBar(Qt::TopToolBarArea, toolbar_);

    show(SettingsPane::general);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect avail = s->availableGeometry();
        window_->move(avail.center() - QPoint(window_->width() / 2, window_->height() / 2));
    }

    const auto weak = life_.weak();
    auto refit = [weak] {
        if (auto* self = weak.get()) self->fitWindow(false);
    };
    // Every announcement of the model refits a moment later, when the pane has laid out the change.
    changes_ = model_.observeChanges([this, weak] {
        loop_.postAfter(0.05, [weak] {
            if (auto* self = weak.get()) self->fitWindow(false);
        });
    });
    // A display added, removed, or its resolution or work area changed.
    new ScreenChangeWatch(window_, refit);
    window_->winId(); // makes the native window, so its screen can be followed
    if (QWindow* handle = window_->windowHandle())
        QObject::connect(handle, &QWindow::screenChanged, window_, refit);
}

SettingsWindowController::~SettingsWindowController() {
    life_.end();
    delete window_;
}

QWidget* SettingsWindowController::window() const {
    return window_;
}

SettingsView* SettingsWindowController::hosting() const {
    return hosting_;
}

void SettingsWindowController::showWindow() {
    window_->show();
    window_->raise();
    window_->activateWindow();
    fitWindow(false);
}

void SettingsWindowController::show(SettingsPane pane) {
    const SettingsPane before = selectedPane_;
    selectedPane_ = pane;
    auto* view = new SettingsView(model_, pane, loop_);
    view->resize(520, std::max(1, view->fittingHeight()));
    // The old pane is released with its state; the new one starts at its top.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(view);
    scroll_->verticalScrollBar()->setValue(0);
    if (old) old->deleteLater();
    hosting_ = view;
    window_->setWindowTitle(QString::fromUtf8(title(pane).data()) + " (Tavrelin Settings)");
    if (QAction* item = toolbarItem(identifier(pane))) item->setChecked(true);
    // The items whose selection changed are announced: the one left and the one shown.
    if (before != pane)
        for (SettingsPane changed : {before, pane})
            if (QAction* item = toolbarItem(identifier(changed)))
                if (AccessibleButton* button = AccessibleButton::of(toolbar_->widgetForAction(item)))
                    button->stateChanged();
    fitWindow(false);
}

QAction* SettingsWindowController::toolbarItem(const std::string& id) const {
    for (QAction* a : toolbar_->actions())
        if (a->objectName().toStdString() == id) return a;
    return nullptr;
}

void SettingsWindowController::paneSelected(const std::string& id) {
    for (SettingsPane pane : allSettingsPanes)
        if (identifier(pane) == id) return show(pane);
}

void SettingsWindowController::fitWindow(bool animate) {
    (void)animate; // the window snaps to its size; there is no animated resize
    if (!hosting_) return;
    // Rows shown or hidden since the last pass must be laid out before the pane is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize fit(520, hosting_->fittingHeight());
    if (fit.height() <= 0) return;
    if (hosting_->height() != fit.height() || hosting_->width() != 520) hosting_->resize(fit);

    const double H = settingsPrimaryHeight();
    // The limits are the whole window's, title bar and borders included: the frame is the outer
    // one and the chrome counts what the window manager adds around the content as well as the
    // toolbar. Before the window is framed its title bar is not known yet and counts as none.
    const QRect inner = window_->geometry();
    const QRect outer = window_->frameGeometry();
    const QMargins border(inner.left() - outer.left(), inner.top() - outer.top(),
                          outer.right() - inner.right(), outer.bottom() - inner.bottom());
    SettingsWindowFit::Input in;
    // The fixed width is the content's: side borders do not count against it.
    in.frame = settingsYUp(QRect(outer.left(), outer.top(), inner.width(), outer.height()), H);
    in.chrome = border.top() + border.bottom() +
                (toolbar_->isVisible() || !window_->isVisible() ? toolbar_->sizeHint().height() : 0);
    in.fitHeight = fit.height();
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen) in.visible = settingsYUp(screen->availableGeometry(), H);
    const Rect next = SettingsWindowFit::frame(in);
    // The person does not resize this window: it always has its fitted size.
    if (!SettingsWindowFit::differs(next, in.frame)) {
        const QSize size = window_->size();
        if (window_->minimumSize() != size || window_->maximumSize() != size) window_->setFixedSize(size);
        return;
    }
    // Back from the outer frame to the content the window's geometry means.
    const QRect target(
        int(std::lround(next.x)) + border.left(), int(std::lround(H - next.y - next.height)) + border.top(),
        int(std::lround(next.width)), int(std::lround(next.height)) - border.top() - border.bottom());
    window_->setFixedSize(target.size());
    window_->setGeometry(target);
}

void SettingsWindowController::windowDidBecomeKey() {
    model_.refresh();
    fitWindow(false);
}

void SettingsWindowController::windowWillClose() {
    model_.selectedBarKey = std::nullopt;
}
