#include "UI/AccessibleButton.h"

#include <unordered_map>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QWidget>

namespace {

std::unordered_map<const QObject*, AccessibleButton*>& accessibleButtons() {
    static std::unordered_map<const QObject*, AccessibleButton*> buttons;
    return buttons;
}

/// What a screen reader reads of an attached widget: a button with a Press action, and the states
/// its traits give.
class AccessibleButtonInterface : public QAccessibleWidget {
  public:
    explicit AccessibleButtonInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const AccessibleButton* button = AccessibleButton::of(object());
        if (!button) return s;
        const auto& traits = button->traits();
        // A checkable widget (a toolbar item) reads as checked as Qt announces it.
        if (const auto* b = qobject_cast<const QAbstractButton*>(object()); b && b->isCheckable()) {
            s.checkable = true;
            s.checked = b->isChecked();
        }
        if (traits.selected) {
            s.selectable = true;
            s.selected = traits.selected();
        }
        if (traits.expanded) {
            const bool open = traits.expanded();
            s.expandable = true;
            s.expanded = open;
            // Checked while open, as the desktop's own expanders read: the bridge to screen readers
            // carries a change of the checked state and none of the expanded or collapsed one, and
            // its clients keep the states they read first. So a closed section is told by being
            // neither expanded nor checked, never as collapsed, which would stay once it opened.
            s.checkable = true;
            s.checked = open;
        }
        return s;
    }

    QString text(QAccessible::Text t) const override {
        const AccessibleButton* button = AccessibleButton::of(object());
        if (t == QAccessible::Value && button && button->traits().expanded)
            return button->traits().expanded() ? QStringLiteral("Expanded") : QStringLiteral("Collapsed");
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            if (const auto* b = qobject_cast<const QAbstractButton*>(object()))
                s = QString(b->text()).remove(QLatin1Char('&'));
        return s;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) return QAccessibleWidget::doAction(action);
        if (AccessibleButton* button = AccessibleButton::of(object())) button->press();
    }
};

QAccessibleInterface* accessibleButtonFactory(const QString&, QObject* object) {
    return AccessibleButton::of(object) ? new AccessibleButtonInterface(static_cast<QWidget*>(object))
                                        : nullptr;
}

bool isPressKey(const QKeyEvent* key) {
    const bool pressKey =
        key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    return pressKey && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

AccessibleButton* AccessibleButton::attach(QWidget* widget, Traits traits) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleButtonFactory);
        return true;
    }();
    (void)factoryInstalled;
    auto* button = new AccessibleButton(widget, std::move(traits));
    // Qt makes a widget's interface at the first event about it (a name set while it is built, say),
    // and keeps that one: made before the button was attached, it knows nothing of it.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<AccessibleButtonInterface*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    return button;
}

AccessibleButton* AccessibleButton::of(const QObject* object) {
    const auto& buttons = accessibleButtons();
    const auto found = buttons.find(object);
    return found == buttons.end() ? nullptr : found->second;
}

AccessibleButton::AccessibleButton(QWidget* widget, Traits traits)
    : QObject(widget), traits_(std::move(traits)), widget_(widget) {
    accessibleButtons()[widget] = this;
    if (!(widget->focusPolicy() & Qt::TabFocus)) widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(this);
}

AccessibleButton::~AccessibleButton() {
    accessibleButtons().erase(widget_);
}

void AccessibleButton::press() {
    if (widget()->isEnabled() && traits_.press) traits_.press();
}

void AccessibleButton::stateChanged() {
    QAccessible::State changed;
    changed.selected = bool(traits_.selected);
    changed.expanded = changed.checked = bool(traits_.expanded);
    QAccessibleStateChangeEvent event(widget(), changed);
    QAccessible::updateAccessibility(&event);
    // The bridge to screen readers carries a selected state by the selection events, as Qt's own
    // lists send them.
    if (traits_.selected) {
        QAccessibleEvent selection(widget(), traits_.selected() ? QAccessible::SelectionAdd
                                                                : QAccessible::SelectionRemove);
        QAccessible::updateAccessibility(&selection);
    }
}

bool AccessibleButton::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isPressKey(key)) return false;
    // The release is taken too, so that a button underneath does not click a second time.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) press();
    return true;
}
