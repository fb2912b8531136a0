/*
 * Keeps triples of process, token and notification in a set behind a mutex. Adding consults the
 * desk before taking the lock, so its callbacks run without it. Delivery goes straight to the
 * callback without looking at the set or the scheduled flag, leaving those tests to its caller.
 */
#include "Platform/Support/ElementObserver.h"

namespace Platform {

ElementObserver::ElementObserver(int32_t pid, Callback callback, Desk desk)
    : pid_(pid), callback_(std::move(callback)), desk_(std::move(desk)) {}

AXError ElementObserver::addNotification(const AXElement& element, const std::string& notification) {
    // A missing liveness callback counts as a dead desktop, whereas a missing check lets the
    // element through.
    if (!desk_.isLive || !desk_.isLive()) return AXError::invalidObserver;
    if (element.pid != pid_) return AXError::illegalArgument;
    if (desk_.check)
        if (const AXError error = desk_.check(element); error != AXError::success) return error;
    std::lock_guard lock(mutex_);
    return registered_.insert({element.pid, element.token, notification}).second
               ? AXError::success
               : AXError::notificationAlreadyRegistered;
}

bool ElementObserver::isRegistered(const AXElement& element, const std::string& notification) const {
    std::lock_guard lock(mutex_);
    return registered_.count({element.pid, element.token, notification}) > 0;
}

void ElementObserver::deliver(const AXElement& element, const std::string& notification) const {
    if (callback_) callback_(element, notification);
}

} // namespace Platform
