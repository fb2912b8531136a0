#include "Platform/Qt/QtMenus.h"

#include <algorithm>

#include "Platform/Support/QtImage.h"
#include <cstring>

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace Platform {

namespace {

QIcon qtMenuIcon(const ImageRef& image) {
    if (!image || image->pixelWidth <= 0 || image->pixelHeight <= 0) return {};
    const QImage img = QtImage::view(*image);
    if (img.isNull()) return {};
    QPixmap pixmap = QPixmap::fromImage(img);
    if (image->pointSize.width > 0) pixmap.setDevicePixelRatio(image->pixelWidth / image->pointSize.width);
    return QIcon(pixmap);
}

/// Swaps each alternate action with the one before it while Alt is held, as the menu tracks. The
/// style closes a menu on a bare Alt press (it hands the keyboard to a menu bar), which would make
/// the alternates unreachable, so the Alt key goes no further than here.
class AltSwapFilter final : public QObject {
  public:
    AltSwapFilter(QObject* parent, std::vector<std::pair<QAction*, QAction*>> pairs)
        : QObject(parent), pairs_(std::move(pairs)) {
        setObjectName(QStringLiteral("tavrelinAltSwap"));
        apply(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Alt) {
                // A held key repeats as releases and presses: only the real ones count.
                if (!key->isAutoRepeat()) apply(event->type() == QEvent::KeyPress);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void apply(bool altHeld) {
        for (auto [primary, alternate] : pairs_) {
            primary->setVisible(!altHeld);
            alternate->setVisible(altHeld);
        }
    }
    std::vector<std::pair<QAction*, QAction*>> pairs_;
};

/// The application's style, but a menu taller than the screen scrolls: without it a menu of
/// thousands of rows spreads over the screen in columns and leaves nowhere to click it away.
class ScrollingMenuStyle final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

/// One for every menu, made on first use; it ends with the application.
QStyle* menuStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new ScrollingMenuStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

/// Fills `menu` and its submenus; the alternates of all of them go into `pairs`, the submenus into
/// `submenus`.
void fillQtMenuItems(QMenu& menu, const std::vector<MenuItemSpec>& items,
                     std::vector<std::pair<QAction*, QAction*>>& pairs, std::vector<QMenu*>& submenus) {
    menu.setStyle(menuStyle());
    QAction* previous = nullptr;
    for (const auto& item : items) {
        if (item.isSeparator) {
            previous = menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.hasSubmenu) {
            QMenu* sub = menu.addMenu(qtMenuIcon(item.icon), QString::fromStdString(item.title));
            submenus.push_back(sub);
            fillQtMenuItems(*sub, item.submenu, pairs, submenus);
            action = sub->menuAction();
        } else {
            action = menu.addAction(qtMenuIcon(item.icon), QString::fromStdString(item.title));
            action->setData(item.tag);
            if (!item.keyEquivalent.empty()) {
                // Shown as this desktop writes it ("Ctrl+Q"); the windows that answer it carry
                // the working shortcut, so the menu's own copy only names it.
                action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") +
                                                 QString::fromStdString(item.keyEquivalent).toUpper()));
                action->setShortcutContext(Qt::WidgetShortcut);
                action->setShortcutVisibleInContextMenu(true);
            }
        }
        action->setEnabled(item.enabled);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (item.isAlternate && previous) pairs.emplace_back(previous, action);
        previous = action;
    }
}

QPoint qtGlobalPoint(Point yUp) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double height = primary ? primary->geometry().height() : 0;
    return QPoint(static_cast<int>(std::lround(yUp.x)), static_cast<int>(std::lround(height - yUp.y)));
}

} // namespace

void fillQtMenu(QMenu& menu, const std::vector<MenuItemSpec>& items) {
    // A refilled menu drops the swapper of its earlier actions.
    for (QObject* old :
         menu.findChildren<QObject*>(QStringLiteral("tavrelinAltSwap"), Qt::FindDirectChildrenOnly))
        delete old;
    std::vector<std::pair<QAction*, QAction*>> pairs;
    std::vector<QMenu*> submenus;
    fillQtMenuItems(menu, items, pairs, submenus);
    if (pairs.empty()) return;
    // The keys go to whichever of the menus is open deepest: each keeps Alt for the swap.
    auto* swapper = new AltSwapFilter(&menu, std::move(pairs));
    menu.installEventFilter(swapper);
    for (QMenu* sub : submenus)
        sub->installEventFilter(swapper);
}

std::optional<int> QtMenuPresenter::popUp(const MenuSpec& spec, Point topLeft) {
    QMenu menu;
    if (!spec.title.empty()) menu.setTitle(QString::fromStdString(spec.title));
    fillQtMenu(menu, spec.items);
    QAction* chosen = menu.exec(qtGlobalPoint(topLeft));
    if (!chosen || !chosen->data().isValid()) return std::nullopt;
    return chosen->data().toInt();
}

Size QtMenuPresenter::menuSize(const MenuSpec& spec) {
    QMenu menu;
    fillQtMenu(menu, spec.items);
    const QSize s = menu.sizeHint();
    // A menu taller than the screen scrolls within the screen's height.
    double height = s.height();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        height = std::min(height, double(screen->availableGeometry().height()));
    return {double(s.width()), height};
}

AlertResponse QtAlertPresenter::run(const AlertSpec& alert) {
    AlertResponse response;
    const auto returnButton = alert.returnKeyButton;
    // As the platform's alerts do, Esc answers the button titled Cancel. Without one it closes only
    // an alert of one button (with that button) and a text field's dialog (with no button).
    const auto cancelAt = std::find(alert.buttons.begin(), alert.buttons.end(), "Cancel");
    const int cancel =
        cancelAt == alert.buttons.end() ? -1 : static_cast<int>(cancelAt - alert.buttons.begin());
    auto setUpButton = [&](QPushButton* button, int index) {
        const bool isDefault = returnButton && *returnButton == index;
        button->setAutoDefault(isDefault);
        button->setDefault(isDefault);
    };
    if (alert.textField) {
        // Message boxes take no text field: a plain dialog with the same parts.
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* message = new QLabel(QString::fromStdString(alert.message));
        QFont bold = message->font();
        bold.setBold(true);
        message->setFont(bold);
        layout->addWidget(message);
        if (!alert.informativeText.empty())
            layout->addWidget(new QLabel(QString::fromStdString(alert.informativeText)));
        auto* field = new QLineEdit(QString::fromStdString(*alert.textField));
        field->setFixedSize(240, 24);
        layout->addWidget(field);
        auto* box = new QDialogButtonBox;
        std::vector<QPushButton*> buttons;
        for (size_t i = 0; i < alert.buttons.size(); ++i) {
            auto* b = box->addButton(QString::fromStdString(alert.buttons[i]), QDialogButtonBox::ActionRole);
            setUpButton(b, static_cast<int>(i));
            QObject::connect(b, &QPushButton::clicked, &dialog,
                             [&dialog, i] { dialog.done(AlertResponse::firstButton + static_cast<int>(i)); });
            buttons.push_back(b);
        }
        layout->addWidget(box);
        field->setFocus();
        field->selectAll();
        const int code = dialog.exec();
        if (code >= AlertResponse::firstButton)
            response.code = code;
        else if (cancel >= 0)
            response.code = AlertResponse::firstButton + cancel; // Esc, or closed by the window system
        else
            response.code = AlertResponse::cancelled;
        response.text = field->text().toStdString();
        return response;
    }
    QMessageBox box;
    switch (alert.style) {
    case AlertStyle::warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case AlertStyle::informational:
        box.setIcon(QMessageBox::Information);
        break;
    case AlertStyle::critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setText(QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<QAbstractButton*> buttons;
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        const bool destructive = alert.destructiveButton && *alert.destructiveButton == static_cast<int>(i);
        QPushButton* b = box.addButton(QString::fromStdString(alert.buttons[i]),
                                       destructive ? QMessageBox::DestructiveRole : QMessageBox::ActionRole);
        setUpButton(b, static_cast<int>(i));
        if (returnButton && *returnButton == static_cast<int>(i)) box.setDefaultButton(b);
        if (static_cast<int>(i) == cancel) box.setEscapeButton(b);
        buttons.push_back(b);
    }
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            response.code = AlertResponse::firstButton + static_cast<int>(i);
    return response;
}

QtStatusItem::QtStatusItem() : menu_(std::make_unique<QMenu>()) {
    // Made whether or not a status area exists now: Qt puts the icon in one that starts later
    // (it hears the tray's selection being taken) and takes it out when the area goes.
    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setContextMenu(menu_.get());
    QObject::connect(menu_.get(), &QMenu::aboutToShow, [this] {
        if (onWillOpen) onWillOpen();
    });
    QObject::connect(menu_.get(), &QMenu::triggered, [this](QAction* action) {
        if (action->data().isValid() && onChoose) onChoose(action->data().toInt());
    });
    // On these desktops a left click is how a tray item's menu is opened.
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger && !menu_->isVisible()) menu_->popup(QCursor::pos());
    });
}

QtStatusItem::~QtStatusItem() {
    tray_.reset();
    menu_.reset();
}

void QtStatusItem::setMenu(const MenuSpec& menu) {
    spec_ = menu;
    menu_->clear();
    for (QMenu* sub : menu_->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        delete sub;
    fillQtMenu(*menu_, spec_.items);
}

void QtStatusItem::setToolTip(const std::string& text) {
    if (tray_) tray_->setToolTip(QString::fromStdString(text));
}

void QtStatusItem::setIcon(ImageRef icon) {
    if (tray_) tray_->setIcon(qtMenuIcon(icon));
}

void QtStatusItem::setVisible(bool visible) {
    if (tray_) tray_->setVisible(visible);
}

bool QtStatusItem::isVisible() const {
    return tray_ && tray_->isVisible();
}

bool QtStatusItem::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace Platform
