/*
 * Attaches an Accessibility observer to one app and keeps its per-window registrations in step
 * with the window lists it is given. `attach` registers window creation on the app element, then
 * passes the current windows to `registerWindows`, which drops vanished elements and registers new
 * ones. Events go to `onNotification` with the pid. The permission callback is asked before
 * attaching and again for each window, and a missing callback counts as a refusal.
 */
#include "Engine/Sensing/AppWatcher.h"

#include <algorithm>

#include "Engine/Sensing/AXWindowMatcher.h"

using Platform::AXElement;
using Platform::AXError;
namespace AXName = Platform::AXName;

namespace {

// An existing registration counts as held, so repeating an attempt that partly succeeded still
// ends in success.
bool registrationHeld(AXError e) {
    return e == AXError::success || e == AXError::notificationAlreadyRegistered;
}

AXElement makeAppElement(Platform::Accessibility& accessibility, int32_t pid) {
    const AXElement app = accessibility.applicationElement(pid);
    accessibility.setMessagingTimeout(app, Platform::Accessibility::messagingTimeout);
    return app;
}

} // namespace

AppWatcher::AppWatcher(int32_t pid_, Platform::Accessibility& accessibility, std::function<bool()> isAllowed,
                       OnNotification onNotification_)
    : pid(pid_), onNotification(std::move(onNotification_)), appElement(makeAppElement(accessibility, pid_)),
      accessibility_(accessibility), isAllowed_(isAllowed ? std::move(isAllowed) : [] { return false; }) {}

bool AppWatcher::attach() {
    if (!isAllowed_()) return false;
    // The callback holds the watcher weakly: an event that arrives after the watcher was
    // discarded does nothing.
    std::weak_ptr<AppWatcher> weak = weak_from_this();
    // The weak pointer is empty unless a `shared_ptr` already owns the watcher, so `attach` can't
    // be called from a constructor or on a stack object.
    auto created =
        accessibility_.createObserver(pid, [weak](const AXElement& element, const std::string& name) {
            if (const auto self = weak.lock())
                if (self->onNotification) self->onNotification(self->pid, name, element);
        });
    if (created.error != AXError::success || !created.observer) return false;
    if (!registrationHeld(created.observer->addNotification(appElement, AXName::windowCreated))) return false;
    // Stored only once window creation is registered, so a failed attach leaves the member unset.
    // It must be set before the next line, because `registerWindow` returns at once without an
    // observer.
    observer = std::move(created.observer);
    registerWindows(AXWindowMatcher::windows(accessibility_, appElement));
    return true;
}

void AppWatcher::registerWindows(const std::vector<AXElement>& windows) {
    const std::unordered_set<AXElement> present(windows.begin(), windows.end());
    // With A and B registered and a list of B and C, A is forgotten here, B is skipped below and C
    // is registered. An empty list forgets every window.
    std::erase_if(registered, [&](const AXElement& e) { return !present.count(e); });
    for (const auto& window : windows)
        registerWindow(window);
}

void AppWatcher::registerWindow(const AXElement& window) {
    if (!observer || !isAllowed_() || registered.count(window)) return;
    accessibility_.setMessagingTimeout(window, Platform::Accessibility::messagingTimeout);
    const AXError minimized = observer->addNotification(window, AXName::windowMiniaturized);
    observer->addNotification(window, AXName::windowDeminiaturized);
    observer->addNotification(window, AXName::elementDestroyed);
    // Only the minimize registration decides; a window that failed is tried again later.
    if (registrationHeld(minimized)) registered.insert(window);
}
