#pragma once
#include <functional>
#include <vector>

#include <QAccessible>

namespace TestSupport {

/// Turns on Qt's accessibility while it lives, as an assistive tool's arrival does (Qt sends no
/// accessibility event while none listens), and keeps each event sent meanwhile, where the bridge
/// to the assistive tools would take it. One at a time.
class AccessibilityEvents {
  public:
    struct Event {
        QAccessible::Event type;
        const QObject* object;
        /// For a change of state, the states said to have changed.
        QAccessible::State changed;
        /// The object's states when it was sent, as the bridge reads them then.
        QAccessible::State state;
    };

    AccessibilityEvents();
    ~AccessibilityEvents();
    AccessibilityEvents(const AccessibilityEvents&) = delete;
    AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

    const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }
    /// Whether an event of `type` about `object` was sent (of a change of state for which `changed`
    /// holds, when given).
    bool has(QAccessible::Event type, const QObject* object,
             const std::function<bool(const QAccessible::State&)>& changed = {}) const;
    /// The checked state `object` had at each announced change of it, in order.
    std::vector<bool> checkedAsTold(const QObject* object) const;

  private:
    std::vector<Event> events_;
    QAccessible::UpdateHandler previousHandler_ = nullptr;
    bool wasActive_ = false;
};

} // namespace TestSupport
