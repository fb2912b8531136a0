// Accessibility over the window manager's hints: apps and their windows as elements.
#include <algorithm>

#include "Platform/Support/ElementObserver.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Facilities.h"

namespace Platform::X11 {

namespace {
// Atom 0 is None in X11, so it never matches, even when the list itself holds a zero.
bool x11AXHasAtom(const std::vector<uint32_t>& list, uint32_t atom) {
    return atom != 0 && std::find(list.begin(), list.end(), atom) != list.end();
}
} // namespace

// Copies the weak observer list under mutex_, then posts one turn to the loop that matches each
// event against each observer. Because the list is a snapshot, an observer created after this call
// does not hear this batch.
void X11Desktop::postAX(std::vector<PendingAX> events) {
    std::vector<std::weak_ptr<ElementObserver>> observers;
    {
        std::lock_guard lock(mutex_);
        // createObserver only appends to the list, so this is where dropped observers leave it.
        std::erase_if(observers_, [](const auto& w) { return w.expired(); });
        observers = observers_;
    }
    if (observers.empty()) return;
    // One delivery turn for the whole batch: several changes of a window in one burst of events
    // reach an observer once each, after the model took them all in. The turn holds the observers
    // weakly: one dropped before it comes hears nothing, and is not kept alive to hear later ones.
    loop_.post([alive = life_.weak(), observers, events = std::move(events)] {
        // The turn may come after the desktop has ended; the life token, captured instead of
        // `this`, then stops it.
        if (!alive.get()) return;
        for (const auto& e : events) {
            const AXElement on{e.pid, e.on};
            const AXElement subject{e.pid, e.subject};
            for (const auto& w : observers) {
                const auto o = w.lock();
                // These tests run at delivery, not at posting, so a registration that an earlier
                // callback of the same batch took away is already respected. The registration is
                // looked up on `on` while the callback is handed `subject`: the two may differ, as
                // when an observer registered on the app (token 0) is told of one window.
                if (o && o->pid() == e.pid && o->isScheduled() && o->isRegistered(on, e.name))
                    o->deliver(subject, e.name);
            }
        }
    });
}

// No permission is asked for here: the answer is whether the window manager is compliant, the same
// flag that makes `read` answer apiDisabled.
bool X11Desktop::AccessibilityView::isProcessTrusted() const {
    std::lock_guard lock(desk_.mutex_);
    return desk_.root_->model().wmCompliant;
}

// The test below is a negated comparison so that NaN is refused along with negative numbers; zero
// is accepted.
AXError X11Desktop::AccessibilityView::setMessagingTimeout(const AXElement&, double seconds) {
    // Answers come from the model in memory, never from the app: there is no wait to bound, and a
    // timeout kept per element would only pile up with every window ever seen.
    if (!(seconds >= 0)) return AXError::illegalArgument;
    return AXError::success;
}

// Takes no lock itself: the caller must hold mutex_, since the app and client pointers used here
// point into the shared model. The order of checks decides the error: no compliant manager, then
// unknown app, then, for a window element, a window that is not the app's.
AXResult X11Desktop::AccessibilityView::read(const AXElement& element, const std::string& attribute) {
    if (!desk_.root_->model().wmCompliant) return {AXError::apiDisabled, {}};
    const X11App* app = desk_.processApps_.findApp(element.pid);
    if (!app) return {AXError::invalidElement, {}};
    // Any process of the app names it; its elements answer with its key.
    const int32_t key = app->pid;
    const auto& s = desk_.root_->model();
    // The first window in the order of appWindows that is not minimized, or null when the app has
    // none or all are minimized.
    auto mainWindow = [&]() -> const X11Client* {
        for (const X11Client* c : desk_.appWindows(key))
            if (!desk_.isMinimized(*c)) return c;
        return nullptr;
    };
    // The key of the app that owns the active window, or 0 when that window is not among the known
    // clients, as when nothing is active.
    auto activePid = [&] {
        auto it = desk_.clients_->all().find(s.activeWindow);
        return it == desk_.clients_->all().end() ? 0 : desk_.processApps_.appKeyOf(it->second.pid);
    };
    // Token 0 stands for the app itself; any other token is the id of a window.
    if (element.token == 0) {
        if (attribute == AXName::role) return {AXError::success, AXName::applicationRole};
        if (attribute == AXName::title) {
            const std::string name = X11ProcessApps::appName(*app);
            if (name.empty()) return {AXError::noValue, {}};
            return {AXError::success, name};
        }
        // Windows and children get the same list. Its elements carry the app's key rather than the
        // pid asked with, so a window is named alike whichever process of the app was asked about.
        if (attribute == AXName::windows || attribute == AXName::children) {
            std::vector<AXElement> out;
            for (const X11Client* c : desk_.appWindows(key))
                out.push_back(AXElement{key, c->id});
            return {AXError::success, out};
        }
        if (attribute == AXName::frontmost) return {AXError::success, activePid() == key};
        if (attribute == AXName::hidden) return {AXError::success, desk_.acts_->isHidden(key)};
        // Both names give the same window, whether or not the app is active. A window's own
        // `focused` below is stricter: it must be the active window of the whole desktop.
        if (attribute == AXName::mainWindow || attribute == AXName::focusedWindow) {
            const X11Client* c = mainWindow();
            if (!c) return {AXError::noValue, {}};
            return {AXError::success, AXElement{key, c->id}};
        }
        // Menus live inside each app's own windows here; there is no menu bar to read.
        if (attribute == AXName::menuBar) return {AXError::noValue, {}};
        return {AXError::attributeUnsupported, {}};
    }
    // A known window id is not enough: its process must also map to the app's key, so an element
    // pairing one app's pid with another app's window is invalid.
    auto it = desk_.clients_->all().find(static_cast<uint32_t>(element.token));
    if (it == desk_.clients_->all().end() || desk_.processApps_.appKeyOf(it->second.pid) != key)
        return {AXError::invalidElement, {}};
    const X11Client& c = it->second;
    const Connection& x = *desk_.conn_;
    const Rect frame = c.frame();
    // Positions are reported relative to the desktop's origin: with an origin x of 100, a frame at
    // x 250 answers 150.
    const Rect o = desk_.origin();
    if (attribute == AXName::role) return {AXError::success, AXName::windowRole};
    if (attribute == AXName::subrole) {
        // The first type recognised in the client's list decides, and unknown ones are skipped. A
        // normal type ends only the loop, so the modal state below still counts: a list of normal
        // then dialog gives a standard window, unless the window is modal.
        for (uint32_t t : c.types) {
            if (t == x.atom(Atom::netWMWindowTypeDialog)) return {AXError::success, AXName::dialog};
            if (t == x.atom(Atom::netWMWindowTypeUtility) || t == x.atom(Atom::netWMWindowTypeToolbar))
                return {AXError::success, AXName::floatingWindow};
            if (t == x.atom(Atom::netWMWindowTypeNormal)) break;
        }
        if (x11AXHasAtom(c.states, x.atom(Atom::netWMStateModal))) return {AXError::success, AXName::dialog};
        return {AXError::success, AXName::standardWindow};
    }
    if (attribute == AXName::title) {
        if (!c.title) return {AXError::noValue, {}};
        return {AXError::success, *c.title};
    }
    if (attribute == AXName::position) return {AXError::success, Point{frame.x - o.x, frame.y - o.y}};
    if (attribute == AXName::size) return {AXError::success, frame.size()};
    if (attribute == AXName::minimized) return {AXError::success, desk_.isMinimized(c)};
    // Compares addresses, not ids, so appWindows must keep pointing into the same client map that
    // `c` comes from.
    if (attribute == AXName::main) return {AXError::success, mainWindow() == &c};
    if (attribute == AXName::focused) return {AXError::success, s.activeWindow == c.id};
    return {AXError::attributeUnsupported, {}};
}

AXResult X11Desktop::AccessibilityView::copyAttribute(const AXElement& element,
                                                      const std::string& attribute) {
    std::lock_guard lock(desk_.mutex_);
    return read(element, attribute);
}

// Holds the lock over the whole batch, so that all values describe one state of the model. The
// role is read first so that a bad element fails as a whole, even with an empty attribute list.
AXMultiResult X11Desktop::AccessibilityView::copyAttributes(const AXElement& element,
                                                            const std::vector<std::string>& attributes,
                                                            bool stopOnError) {
    std::lock_guard lock(desk_.mutex_);
    if (auto role = read(element, AXName::role); !role.ok()) return {role.error, {}};
    AXMultiResult result;
    for (const auto& attribute : attributes) {
        // Without stopOnError a failed attribute leaves its error in its place, so values stay in
        // step with the names: title, an unknown name and size give a title, attributeUnsupported
        // and a size. With it, the first failure returns that error and no values.
        AXResult r = read(element, attribute);
        if (r.ok())
            result.values.push_back(std::move(r.value));
        else if (stopOnError)
            return {r.error, {}};
        else
            result.values.emplace_back(r.error);
    }
    return result;
}

// Checks the element under the lock, then acts after releasing it, so the window may have gone by
// the time the request is made. Success means the request was passed on, not that the window has
// changed.
AXError X11Desktop::AccessibilityView::setAttribute(const AXElement& element, const std::string& attribute,
                                                    const AXValue& value) {
    {
        std::lock_guard lock(desk_.mutex_);
        if (auto role = read(element, AXName::role); !role.ok()) return role.error;
    }
    if (element.token == 0) {
        auto on = value.asBool();
        // The attribute is matched before the value is looked at: an unknown attribute answers
        // attributeUnsupported whatever its value, a known one with a value of the wrong type
        // illegalArgument.
        if (attribute == AXName::frontmost) {
            if (!on) return AXError::illegalArgument;
            // Setting false succeeds without doing anything; no other app is brought forward in
            // its place.
            if (*on) desk_.workspace_->activate(element.pid, ActivateOption::none);
            return AXError::success;
        }
        if (attribute == AXName::hidden) {
            if (!on) return AXError::illegalArgument;
            if (*on)
                desk_.hideApp(element.pid);
            else
                desk_.unhideApp(element.pid);
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }
    const auto id = static_cast<uint32_t>(element.token);
    if (attribute == AXName::minimized) {
        auto on = value.asBool();
        if (!on) return AXError::illegalArgument;
        // Restoring is activating: the manager maps it again and brings it forward.
        if (*on)
            desk_.acts_->minimizeWindow(id);
        else
            desk_.acts_->activateWindow(id);
        return AXError::success;
    }
    // Both mean activating the window, and as with frontmost, false changes nothing.
    if (attribute == AXName::main || attribute == AXName::focused) {
        auto on = value.asBool();
        if (!on) return AXError::illegalArgument;
        if (*on) desk_.acts_->activateWindow(id);
        return AXError::success;
    }
    if (attribute == AXName::position) {
        auto p = value.asPoint();
        if (!p) return AXError::illegalArgument;
        // Only the position is passed; the absent size marks it as not part of the request.
        desk_.moveResizeWindow(id, *p, std::nullopt);
        return AXError::success;
    }
    if (attribute == AXName::size) {
        auto sz = value.asSize();
        if (!sz) return AXError::illegalArgument;
        desk_.moveResizeWindow(id, std::nullopt, *sz);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

// The element is checked before the action, so a window that is gone answers invalidElement even
// for an unsupported action.
AXError X11Desktop::AccessibilityView::performAction(const AXElement& element, const std::string& action) {
    {
        std::lock_guard lock(desk_.mutex_);
        if (auto role = read(element, AXName::role); !role.ok()) return role.error;
    }
    if (element.token == 0 || action != AXName::raise) return AXError::actionUnsupported;
    // Raising restacks; it does not make the app active by itself.
    desk_.acts_->restackAbove(static_cast<uint32_t>(element.token));
    return AXError::success;
}

AXWindowIDResult X11Desktop::AccessibilityView::windowID(const AXElement& element) {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.root_->model().wmCompliant) return {AXError::apiDisabled, 0};
    if (element.token == 0) return {AXError::illegalArgument, 0};
    auto it = desk_.clients_->all().find(static_cast<uint32_t>(element.token));
    // Both pids are mapped to app keys, so any process of the app may name the window. Key 0 is
    // refused separately, because a window and an element that both map to 0 would otherwise
    // compare equal.
    if (it == desk_.clients_->all().end() || desk_.processApps_.appKeyOf(it->second.pid) == 0 ||
        desk_.processApps_.appKeyOf(it->second.pid) != desk_.processApps_.appKeyOf(element.pid))
        return {AXError::invalidElement, 0};
    return {AXError::success, it->second.id};
}

// The way back from `windowID`. An unknown app, or an element that is not an app, is
// invalidElement; a window the app does not list is noValue. The element returned carries the
// app's key, not the pid passed in.
AXResult X11Desktop::AccessibilityView::windowElement(const AXElement& app, uint32_t windowID) {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.root_->model().wmCompliant) return {AXError::apiDisabled, {}};
    const X11App* a = desk_.processApps_.findApp(app.pid);
    if (!a || app.token != 0) return {AXError::invalidElement, {}};
    const auto it = desk_.clients_->all().find(windowID);
    if (it == desk_.clients_->all().end() || !desk_.listsAsWindowOf(it->second, a->pid))
        return {AXError::noValue, {}};
    return {AXError::success, AXElement{a->pid, it->second.id}};
}

AXObserverResult X11Desktop::AccessibilityView::createObserver(int32_t pid, AXObserver::Callback callback) {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.root_->model().wmCompliant) return {AXError::apiDisabled, nullptr};
    // An observer needs an app known now and a callback that is not empty.
    if (!desk_.processApps_.findApp(pid) || !callback) return {AXError::illegalArgument, nullptr};
    X11Desktop* desk = &desk_;
    ElementObserver::Desk hooks;
    hooks.isLive = [alive = desk_.life_.weak()] { return !alive.expired(); };
    // `desk` is a plain pointer, so this hook may run only while isLive answers true. It also
    // takes mutex_ through copyAttribute, so it must not be called with that lock held. Reading
    // the role serves as the test of whether an element still exists.
    hooks.check = [desk](const AXElement& element) {
        const auto role = desk->accessibility().copyAttribute(element, AXName::role);
        return role.ok() ? AXError::success : role.error;
    };
    auto observer = std::make_shared<ElementObserver>(pid, std::move(callback), std::move(hooks));
    // The list holds observers weakly: the caller must keep the returned pointer, and dropping it
    // is enough to end delivery.
    desk_.observers_.push_back(observer);
    return {AXError::success, observer};
}

} // namespace Platform::X11
