/*
 * Records Qt's accessibility events by putting its own update handler in place and switching the
 * platform's accessibility on, and undoes both on destruction. The handler is a plain function
 * that can capture nothing, so it reaches the live recorder through the `listening` pointer.
 */
#include "AccessibilityEvents.h"

#include <algorithm>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace TestSupport {

namespace {

std::vector<AccessibilityEvents::Event>* listening = nullptr;

QPlatformAccessibility* platformAccessibility() {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

} // namespace

AccessibilityEvents::AccessibilityEvents() {
    listening = &events_;
    previousHandler_ = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        QAccessible::State changed;
        if (event->type() == QAccessible::StateChanged)
            changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        QAccessible::State state;
        // The state is copied at once, as the object may change again before a test looks. Without
        // an interface the state keeps its default.
        if (QAccessibleInterface* sent = event->accessibleInterface()) state = sent->state();
        if (listening) listening->push_back({event->type(), event->object(), changed, state});
    });
    // Read before the switch below, so the destructor can put back what was there.
    wasActive_ = QAccessible::isActive();
    if (QPlatformAccessibility* platform = platformAccessibility()) platform->setActive(true);
}

AccessibilityEvents::~AccessibilityEvents() {
    if (QPlatformAccessibility* platform = platformAccessibility()) platform->setActive(wasActive_);
    QAccessible::installUpdateHandler(previousHandler_);
    listening = nullptr;
}

bool AccessibilityEvents::has(QAccessible::Event type, const QObject* object,
                              const std::function<bool(const QAccessible::State&)>& changed) const {
    return std::any_of(events_.begin(), events_.end(), [&](const Event& e) {
        return e.type == type && e.object == object && (!changed || changed(e.changed));
    });
}

std::vector<bool> AccessibilityEvents::checkedAsTold(const QObject* object) const {
    std::vector<bool> told;
    // A box that is checked and then unchecked gives {true, false}; changes of other states, such
    // as focus, are skipped.
    for (const Event& e : events_)
        if (e.object == object && e.type == QAccessible::StateChanged && e.changed.checked)
            told.push_back(e.state.checked);
    return told;
}

} // namespace TestSupport
