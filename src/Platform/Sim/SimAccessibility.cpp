// The Accessibility face of the simulated desktop: elements, attributes, actions, observers.
#include <algorithm>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimFacilities.h"
#include "Platform/Support/ElementObserver.h"

namespace Platform::Sim {

namespace {

// An element's token: its kind in the top byte, the window id or Dock item uid below.
enum class Kind : uint64_t { application = 0, window = 1, dockList = 2, dockItem = 3, menuBar = 4, menu = 5 };
constexpr int kindShift = 56;
// The low 56 bits are seven bytes, which is exactly room for a menu path of `maxMenuDepth` levels
// at one byte each.
constexpr uint64_t idMask = (uint64_t{1} << kindShift) - 1;

// The top byte may hold a number that names no kind, so code that switches on the result needs an
// answer after the switch.
Kind kindOf(const AXElement& e) {
    return static_cast<Kind>(e.token >> kindShift);
}
uint64_t idOf(const AXElement& e) {
    return e.token & idMask;
}
// The id is masked so that a large one cannot spill into the kind. Window 5 becomes
// 0x0100000000000005.
uint64_t token(Kind k, uint64_t id) {
    return (static_cast<uint64_t>(k) << kindShift) | (id & idMask);
}

// A place in an app's menu tree: the index of each level plus one, one byte per level from the
// lowest, so the menu bar's first item is 0x01 and that item's first menu's second item 0x020101.
constexpr int maxMenuDepth = 7;

// Walks down from the bar, lowest byte first: 0x0201 takes the first item of the bar, then the
// second of its children. Path 0 names no item and gives null. The pointer leads into the menu
// vectors and lasts only until they change.
SimMenuItem* menuItemAt(std::vector<SimMenuItem>& bar, uint64_t path) {
    std::vector<SimMenuItem>* level = &bar;
    SimMenuItem* item = nullptr;
    for (int depth = 0; path != 0; ++depth, path >>= 8) {
        // A zero byte below a higher one wraps round to a huge index, which the range check then
        // refuses.
        const uint64_t index = (path & 0xff) - 1;
        if (depth >= maxMenuDepth || index >= level->size()) return nullptr;
        item = &(*level)[index];
        level = &item->children;
    }
    return item;
}

// Counts the bytes up to the highest one in use: 0 for the bar itself, 3 for 0x020101.
int menuDepth(uint64_t path) {
    int depth = 0;
    for (; path != 0; path >>= 8)
        ++depth;
    return depth;
}

// What an element without a timeout of its own waits for an answer, as on the real system.
constexpr double defaultMessagingTimeout = 6.0;

} // namespace

// Asks for the role because each kind of element has one. An error other than `invalidElement`,
// such as one set for a window's role in `axFailures`, still counts as existing.
bool SimDesktop::elementExists(const AXElement& element) {
    std::lock_guard lock(mutex_);
    return accessibility_->read(element, AXName::role).error != AXError::invalidElement;
}

AXElement SimDesktop::windowElement(const SimWindow& w) const {
    return AXElement{w.pid, token(Kind::window, w.id)};
}
AXElement SimDesktop::dockListElement() const {
    return AXElement{world_.dock.pid, token(Kind::dockList, 0)};
}
AXElement SimDesktop::dockItemElement(const SimDockItem& item) const {
    return AXElement{world_.dock.pid, token(Kind::dockItem, item.uid)};
}

// The gate that requests to an app pass first: an error ends the request, nothing means go on. It
// spends simulated time as the app's behaviour demands. With the default timeout of 6, a delay of
// 2 costs 2 and succeeds, while a delay of 8 costs 6 and gives `cannotComplete`. Call it without
// holding the mutex, so that the wait does not happen under the lock.
std::optional<AXError> SimDesktop::awaitAnswer(const AXElement& element) {
    SimAXBehaviour behaviour;
    double timeout = defaultMessagingTimeout;
    {
        std::lock_guard lock(mutex_);
        // Trust is checked before the app, so without it even an unknown pid gives `apiDisabled`.
        if (!world_.accessibilityTrusted) return AXError::apiDisabled;
        const SimApp* app = findApp(element.pid);
        if (!app) return AXError::invalidElement;
        // Behaviour and timeout are copied so that the wait below needs no lock. The desktop may
        // change meanwhile, which is why callers look their element up again afterwards.
        behaviour = app->ax;
        // The timeout is looked up for this very element; one set on the application element is
        // not applied to its windows.
        if (auto it = timeouts_.find(element); it != timeouts_.end()) timeout = it->second;
    }
    switch (behaviour.mode) {
    case SimAXBehaviour::Mode::normal:
        return std::nullopt;
    case SimAXBehaviour::Mode::failing:
        return behaviour.error;
    case SimAXBehaviour::Mode::slow:
        // A delay equal to the timeout already counts as timed out.
        if (behaviour.delay < timeout) {
            spendTime(behaviour.delay);
            return std::nullopt;
        }
        spendTime(timeout);
        return AXError::cannotComplete;
    case SimAXBehaviour::Mode::hanging:
        spendTime(timeout);
        return AXError::cannotComplete;
    }
    return std::nullopt;
}

// Queues a notification for the observers registered for `name` on the element `on`; `subject` is
// the element they are told about, which may be a different one. Nothing is delivered inside this
// call.
void SimDesktop::emitAX(const AXElement& on, const AXElement& subject, const std::string& name) {
    std::lock_guard lock(mutex_);
    worldChanged();
    // The list holds observers weakly, so those their owners have let go of are cleared out here.
    std::erase_if(observers_, [](const auto& w) { return w.expired(); });
    bool any = false;
    for (const auto& weak : observers_) {
        auto observer = weak.lock();
        if (!observer || observer->pid() != on.pid || !observer->isScheduled()) continue;
        if (!observer->isRegistered(on, name)) continue;
        // A newer event replaces an equal one still waiting and goes to the back of the queue.
        // Three moves of a window before delivery thus leave one move event, placed after whatever
        // was queued in between. Entries with a sender are left alone.
        std::erase_if(pending_, [&](const PendingEvent& e) {
            return !e.sender && e.observer.lock() == observer && e.subject == subject && e.name == name;
        });
        pending_.push_back(PendingEvent{weak, subject, name, nullptr, std::nullopt});
        any = true;
    }
    // A delivery already posted will find the new events in the queue, so a burst needs just one
    // post.
    if (!any || deliveryPosted_) return;
    deliveryPosted_ = true;
    // Posting lets the change that caused the event finish, and release the lock, before delivery
    // starts. The weak life token turns the task into nothing if the desktop is gone by then.
    loop_.post([this, alive = life_.weak()] {
        if (alive.get()) deliverPending();
    });
}

// ---- The interface --------------------------------------------------------------------------

bool SimDesktop::AccessibilityView::isProcessTrusted() const {
    std::lock_guard lock(desk_.mutex_);
    return desk_.world_.accessibilityTrusted;
}

// Makes the element without checking that the app exists; an unknown pid shows up as
// `invalidElement` when the element is read.
AXElement SimDesktop::AccessibilityView::applicationElement(int32_t pid) {
    return AXElement{pid, token(Kind::application, 0)};
}

AXError SimDesktop::AccessibilityView::setMessagingTimeout(const AXElement& element, double seconds) {
    // Written as a negation so that NaN is refused along with negative numbers.
    if (!(seconds >= 0)) return AXError::illegalArgument;
    std::lock_guard lock(desk_.mutex_);
    // Zero removes the element's own timeout, which brings back the default of 6 seconds.
    if (seconds == 0)
        desk_.timeouts_.erase(element);
    else
        desk_.timeouts_[element] = seconds;
    return AXError::success;
}

namespace {

// An absent text is `noValue`, whereas an empty one is a successful answer.
AXResult optionalText(const std::optional<std::string>& s) {
    if (!s) return {AXError::noValue, {}};
    return {AXError::success, *s};
}

} // namespace

std::vector<const SimWindow*> SimDesktop::AccessibilityView::listedWindows(int32_t pid) const {
    // The windows an app lists: those on a current Space (or every Space) and the minimized ones.
    std::vector<const SimWindow*> out;
    // The result keeps the stacking order, front first; `mainWindow` depends on that.
    for (uint32_t id : desk_.world_.zOrder)
        if (const SimWindow* w = desk_.findWindow(id); w && lists(*w, pid)) out.push_back(w);
    return out;
}

// Space 0 stands for every Space. Any other window must be minimized or on the Space its display
// shows now; a Space that belongs to no display counts as not shown.
bool SimDesktop::AccessibilityView::lists(const SimWindow& w, int32_t pid) const {
    if (w.pid != pid || !w.inAccessibility) return false;
    const SimDisplay* d = w.space != 0 ? desk_.displayOfSpace(w.space) : nullptr;
    return w.minimized || w.space == 0 || (d && d->currentSpace == w.space);
}

// The main window is not stored but worked out as the frontmost listed window that is not
// minimized. Making a window main therefore means moving it in `zOrder`.
const SimWindow* SimDesktop::AccessibilityView::mainWindow(int32_t pid) const {
    for (const SimWindow* w : listedWindows(pid))
        if (!w->minimized) return w;
    return nullptr;
}

// The common path of single and batch reads and of the existence checks. It neither waits nor
// locks: callers hold the mutex and have passed `awaitAnswer` where a wait is due.
// `invalidElement` for the role is what the callers take as a sign that the element is gone.
AXResult SimDesktop::AccessibilityView::read(const AXElement& element, const std::string& attribute) {
    const SimWorld& world = desk_.world_;
    const SimApp* app = desk_.findApp(element.pid);
    if (!app) return {AXError::invalidElement, {}};
    // Dock elements are valid only with the pid of a Dock that is present, so they become invalid
    // once the Dock goes away or gets another pid.
    const bool isDock = world.dock.present && element.pid == world.dock.pid;
    switch (kindOf(element)) {
    case Kind::application:
        if (idOf(element) != 0) return {AXError::invalidElement, {}};
        return readApplication(*app, isDock, attribute);
    case Kind::window:
        return readWindow(element, attribute);
    case Kind::dockList:
        if (!isDock) return {AXError::invalidElement, {}};
        return readDockList(attribute);
    case Kind::dockItem:
        if (!isDock) return {AXError::invalidElement, {}};
        return readDockItem(element, attribute);
    case Kind::menuBar:
    case Kind::menu:
        return readMenu(*app, element, attribute);
    }
    return {AXError::invalidElement, {}};
}

AXResult SimDesktop::AccessibilityView::readApplication(const SimApp& app, bool isDock,
                                                        const std::string& attribute) const {
    if (attribute == AXName::role) return {AXError::success, AXName::applicationRole};
    if (attribute == AXName::title) return optionalText(app.name);
    if (attribute == AXName::windows || attribute == AXName::children) {
        std::vector<AXElement> elements;
        // The Dock's list appears among the children, ahead of any windows, but not under the
        // windows attribute.
        if (attribute == AXName::children && isDock) elements.push_back(desk_.dockListElement());
        for (const SimWindow* w : listedWindows(app.pid))
            elements.push_back(desk_.windowElement(*w));
        return {AXError::success, elements};
    }
    if (attribute == AXName::frontmost) return {AXError::success, app.pid == desk_.world_.frontmost};
    if (attribute == AXName::hidden) return {AXError::success, app.hidden};
    if (attribute == AXName::menuBar) {
        // An app without menus has no menu bar element to hand out, in step with `readMenu`, which
        // calls such an element invalid.
        if (app.menuBar.empty()) return {AXError::noValue, {}};
        return {AXError::success, AXElement{app.pid, token(Kind::menuBar, 0)}};
    }
    // Both names give the same window, whether or not the app is frontmost. The window's own
    // focused attribute is stricter and also needs the app in front.
    if (attribute == AXName::mainWindow || attribute == AXName::focusedWindow) {
        const SimWindow* w = mainWindow(app.pid);
        if (!w) return {AXError::noValue, {}};
        return {AXError::success, desk_.windowElement(*w)};
    }
    return {AXError::attributeUnsupported, {}};
}

AXResult SimDesktop::AccessibilityView::readWindow(const AXElement& element,
                                                   const std::string& attribute) const {
    const SimWindow* w = desk_.findWindow(static_cast<uint32_t>(idOf(element)));
    // The pid must match too, so a window id paired with another app's pid is not accepted.
    if (!w || w->pid != element.pid) return {AXError::invalidElement, {}};
    // Failures set for a window come before its real values, the role included. `invalidElement`
    // set for the role thus makes the window look gone to the existence checks.
    if (auto f = w->axFailures.find(attribute); f != w->axFailures.end()) return {f->second, {}};
    if (attribute == AXName::role) return {AXError::success, AXName::windowRole};
    if (attribute == AXName::subrole) {
        if (w->subrole.empty()) return {AXError::noValue, {}};
        return {AXError::success, w->subrole};
    }
    if (attribute == AXName::title) return optionalText(w->title);
    if (attribute == AXName::position) return {AXError::success, w->frame.origin()};
    if (attribute == AXName::size) return {AXError::success, w->frame.size()};
    if (attribute == AXName::minimized) return {AXError::success, w->minimized};
    if (attribute == AXName::main) return {AXError::success, mainWindow(w->pid) == w};
    if (attribute == AXName::focused)
        return {AXError::success, mainWindow(w->pid) == w && w->pid == desk_.world_.frontmost};
    return {AXError::attributeUnsupported, {}};
}

AXResult SimDesktop::AccessibilityView::readDockList(const std::string& attribute) const {
    const Rect frame = desk_.dockListFrame();
    if (attribute == AXName::role) return {AXError::success, AXName::listRole};
    if (attribute == AXName::children) {
        std::vector<AXElement> items;
        for (const auto& item : desk_.world_.dock.items)
            items.push_back(desk_.dockItemElement(item));
        return {AXError::success, items};
    }
    if (attribute == AXName::position) return {AXError::success, frame.origin()};
    if (attribute == AXName::size) return {AXError::success, frame.size()};
    return {AXError::attributeUnsupported, {}};
}

AXResult SimDesktop::AccessibilityView::readDockItem(const AXElement& element,
                                                     const std::string& attribute) const {
    const auto& items = desk_.world_.dock.items;
    // Found by uid rather than by position, so an element keeps naming the same item when others
    // are added, removed or reordered.
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const SimDockItem& i) { return i.uid == idOf(element); });
    if (it == items.end()) return {AXError::invalidElement, {}};
    if (attribute == AXName::role) return {AXError::success, AXName::dockItemRole};
    if (attribute == AXName::subrole) return {AXError::success, it->subrole};
    if (attribute == AXName::title) return optionalText(it->title);
    if (attribute == AXName::statusLabel) return optionalText(it->statusLabel);
    if (attribute == AXName::url) {
        if (!it->url) return {AXError::noValue, {}};
        return {AXError::success, AXURL{*it->url}};
    }
    return {AXError::attributeUnsupported, {}};
}

AXResult SimDesktop::AccessibilityView::readMenu(const SimApp& app, const AXElement& element,
                                                 const std::string& attribute) const {
    // The cast is needed because `menuItemAt` takes a changeable tree, which pressing an item
    // uses. Nothing is changed here.
    auto& bar = const_cast<SimApp&>(app).menuBar;
    const uint64_t path = kindOf(element) == Kind::menuBar ? 0 : idOf(element);
    // A menu bar element carries id 0, and once the app has no menus its menu elements are invalid
    // as well.
    if (bar.empty() || (kindOf(element) == Kind::menuBar && idOf(element) != 0))
        return {AXError::invalidElement, {}};
    const SimMenuItem* item = path == 0 ? nullptr : menuItemAt(bar, path);
    if (path != 0 && !item) return {AXError::invalidElement, {}};
    const int depth = menuDepth(path);
    if (attribute == AXName::role) {
        // The role follows from depth alone: 0 is the bar, 1 an item of the bar, 2 a menu, and
        // anything deeper a menu item.
        static const char* roles[] = {AXName::menuBarRole, AXName::menuBarItemRole, AXName::menuRole};
        return {AXError::success, depth < 3 ? roles[depth] : AXName::menuItemRole};
    }
    if (attribute == AXName::children) {
        const auto& children = item ? item->children : bar;
        std::vector<AXElement> elements;
        // A child's path is its parent's with index plus one in the next byte: under 0x0101, at
        // depth 2, the second child is 0x0101 + (2 << 16) = 0x020101. At most 254 children are
        // listed, so the number fits its byte. At depth 7 none are, as the next byte would lie
        // outside the id.
        for (size_t i = 0; i < children.size() && i < 0xfe && depth < maxMenuDepth; ++i)
            elements.push_back(AXElement{app.pid, token(Kind::menu, path | ((i + 1) << (8 * depth)))});
        return {AXError::success, elements};
    }
    // The bar itself answers just its role and its children.
    if (!item) return {AXError::attributeUnsupported, {}};
    if (attribute == AXName::title) return optionalText(item->title);
    if (attribute == AXName::enabled) {
        // An item with no enabled state set fails this read, yet a press treats it as enabled.
        if (!item->enabled) return {AXError::cannotComplete, {}};
        return {AXError::success, *item->enabled};
    }
    return {AXError::attributeUnsupported, {}};
}

AXResult SimDesktop::AccessibilityView::copyAttribute(const AXElement& element,
                                                      const std::string& attribute) {
    // The wait comes before the lock, and the element is looked up only after it, so the answer
    // shows the desktop as it is when the app replies.
    if (auto error = desk_.awaitAnswer(element)) return {*error, {}};
    std::lock_guard lock(desk_.mutex_);
    return read(element, attribute);
}

AXMultiResult SimDesktop::AccessibilityView::copyAttributes(const AXElement& element,
                                                            const std::vector<std::string>& attributes,
                                                            bool stopOnError) {
    // The whole batch waits once, however many attributes it asks for.
    if (auto error = desk_.awaitAnswer(element)) return {*error, {}};
    std::lock_guard lock(desk_.mutex_);
    // A missing element fails the request as a whole. Without this check a batch that does not
    // stop on errors would report success with an error in each place.
    if (auto role = read(element, AXName::role); role.error == AXError::invalidElement)
        return {role.error, {}};
    AXMultiResult result;
    for (const auto& attribute : attributes) {
        AXResult r = read(element, attribute);
        if (r.ok()) {
            result.values.push_back(std::move(r.value));
        } else if (stopOnError) {
            // The values read so far are dropped; the caller gets just the error.
            return {r.error, {}};
        } else {
            // The error takes the value's place, so result i still belongs to attribute i. Asking
            // a window for its size and an unknown name gives the size, then
            // `attributeUnsupported`.
            result.values.emplace_back(r.error);
        }
    }
    return result;
}

AXError SimDesktop::AccessibilityView::setAttribute(const AXElement& element, const std::string& attribute,
                                                    const AXValue& value) {
    if (auto error = desk_.awaitAnswer(element)) return *error;
    std::lock_guard lock(desk_.mutex_);
    // Looked up again because the app may have quit during the wait.
    SimApp* app = desk_.findApp(element.pid);
    if (!app) return AXError::invalidElement;
    switch (kindOf(element)) {
    case Kind::application:
        if (attribute == AXName::frontmost) {
            auto on = value.asBool();
            if (!on) return AXError::illegalArgument;
            // Setting false succeeds without effect: an app leaves the front when another one is
            // activated.
            if (*on) desk_.activateApp(app->pid);
            return AXError::success;
        }
        if (attribute == AXName::hidden) {
            auto on = value.asBool();
            if (!on) return AXError::illegalArgument;
            if (*on)
                desk_.hideApp(app->pid);
            else
                desk_.unhideApp(app->pid);
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    case Kind::window: {
        SimWindow* w = desk_.findWindow(static_cast<uint32_t>(idOf(element)));
        if (!w || w->pid != element.pid) return AXError::invalidElement;
        // The failures set for reading an attribute also stop writes to it, before anything
        // changes.
        if (auto f = w->axFailures.find(attribute); f != w->axFailures.end()) return f->second;
        if (attribute == AXName::minimized) {
            auto on = value.asBool();
            if (!on) return AXError::illegalArgument;
            if (*on)
                desk_.doMinimize(*w);
            else
                desk_.doRestore(*w);
            return AXError::success;
        }
        if (attribute == AXName::main || attribute == AXName::focused) {
            auto on = value.asBool();
            if (!on) return AXError::illegalArgument;
            // A minimized window is left as it is, since `mainWindow` would pass over it wherever
            // it stood.
            if (!*on || w->minimized) return AXError::success;
            // The new main window stands in front of its app's other windows.
            auto& z = desk_.world_.zOrder;
            // This finds the app's frontmost window of any sort, including minimized ones and
            // those on other Spaces.
            auto first = std::find_if(z.begin(), z.end(), [&](uint32_t id) {
                const SimWindow* o = desk_.findWindow(id);
                return o && o->pid == w->pid;
            });
            const uint32_t id = w->id;
            // The window takes the place of its app's frontmost one, and other apps' windows keep
            // their order. With B1, A1, C1, A2 from front to back, making A2 main gives B1, A2,
            // A1, C1, so A2 stays behind B1.
            if (first != z.end() && *first != id) {
                std::erase(z, id);
                // Erasing from the vector invalidates the iterator found above, so the place is
                // searched for again.
                first = std::find_if(z.begin(), z.end(), [&](uint32_t o) {
                    const SimWindow* x = desk_.findWindow(o);
                    return x && x->pid == element.pid;
                });
                z.insert(first, id);
            }
            return AXError::success;
        }
        if (attribute == AXName::position) {
            auto p = value.asPoint();
            if (!p) return AXError::illegalArgument;
            // The move takes a whole frame, so the current size is passed along; setting the size
            // likewise keeps the origin.
            desk_.moveWindow(w->id, Rect{*p, w->frame.size()});
            return AXError::success;
        }
        if (attribute == AXName::size) {
            auto s = value.asSize();
            if (!s) return AXError::illegalArgument;
            desk_.moveWindow(w->id, Rect{w->frame.origin(), *s});
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }
    case Kind::dockList:
    case Kind::dockItem:
    case Kind::menuBar:
    case Kind::menu:
        return AXError::attributeUnsupported;
    }
    return AXError::invalidElement;
}

// Menu elements can be pressed and windows can be raised. As with attributes, the app's behaviour
// is played first, so a hanging app costs the timeout and nothing is done.
AXError SimDesktop::AccessibilityView::performAction(const AXElement& element, const std::string& action) {
    if (auto error = desk_.awaitAnswer(element)) return *error;
    std::lock_guard lock(desk_.mutex_);
    if (kindOf(element) == Kind::menu && action == AXName::press) {
        if (read(element, AXName::role).error == AXError::invalidElement) return AXError::invalidElement;
        SimApp* app = desk_.findApp(element.pid);
        SimMenuItem* item = menuItemAt(app->menuBar, idOf(element));
        if (!item->enabled.value_or(true)) return AXError::cannotComplete;
        ++item->presses;
        if (item->opensWindow) {
            SimWindow window;
            window.pid = element.pid;
            window.title = "Untitled";
            window.frame = {100, 100, 800, 600};
            // The first display's current Space is one that `lists` accepts, so the new window
            // need not wait for a Space switch to be listed. Without displays the window keeps its
            // default Space.
            if (!desk_.world_.displays.empty()) window.space = desk_.world_.displays.front().currentSpace;
            desk_.openWindow(window);
        }
        return AXError::success;
    }
    if (kindOf(element) != Kind::window) {
        // Tells an element that is gone from one that exists but does not know the action.
        if (read(element, AXName::role).error == AXError::invalidElement) return AXError::invalidElement;
        return AXError::actionUnsupported;
    }
    SimWindow* w = desk_.findWindow(static_cast<uint32_t>(idOf(element)));
    if (!w || w->pid != element.pid) return AXError::invalidElement;
    if (action != AXName::raise) return AXError::actionUnsupported;
    // Raising reorders the windows; it does not make the app active by itself.
    desk_.bringToFront(w->id);
    return AXError::success;
}

bool SimDesktop::AccessibilityView::hasWindowIDLookup() const {
    std::lock_guard lock(desk_.mutex_);
    return desk_.world_.windowIDLookupAvailable;
}

// Does not pass through `awaitAnswer`, so it costs no time and works for a hanging app too. A
// missing lookup is reported ahead of missing trust. The window need not be listed: one on a Space
// not shown still gives its id.
AXWindowIDResult SimDesktop::AccessibilityView::windowID(const AXElement& element) {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.world_.windowIDLookupAvailable) return {AXError::notImplemented, 0};
    if (!desk_.world_.accessibilityTrusted) return {AXError::apiDisabled, 0};
    if (kindOf(element) != Kind::window) return {AXError::illegalArgument, 0};
    const SimWindow* w = desk_.findWindow(static_cast<uint32_t>(idOf(element)));
    if (!w || w->pid != element.pid) return {AXError::invalidElement, 0};
    return {AXError::success, w->id};
}

AXResult SimDesktop::AccessibilityView::windowElement(const AXElement& app, uint32_t windowID) {
    // This direction does ask the app, so a slow or hanging one costs time even when the lookup
    // turns out to be unavailable.
    if (auto error = desk_.awaitAnswer(app)) return {*error, {}};
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.world_.windowIDLookupAvailable) return {AXError::notImplemented, {}};
    if (kindOf(app) != Kind::application || idOf(app) != 0) return {AXError::invalidElement, {}};
    const SimWindow* w = desk_.findWindow(windowID);
    // Only listed windows are found: a minimized one is, but one on a Space not shown gives
    // `noValue`, although `windowID` would still answer for its element.
    if (!w || !lists(*w, app.pid)) return {AXError::noValue, {}};
    return {AXError::success, desk_.windowElement(*w)};
}

AXObserverResult SimDesktop::AccessibilityView::createObserver(int32_t pid, AXObserver::Callback callback) {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.world_.accessibilityTrusted) return {AXError::apiDisabled, nullptr};
    // An unknown pid and an empty callback are both refused before an observer is made.
    if (!desk_.findApp(pid) || !callback) return {AXError::illegalArgument, nullptr};
    SimDesktop* desk = &desk_;
    ElementObserver::Desk hooks;
    // The observer can outlive the desktop, and the other hook holds a plain pointer to it. This
    // weak token tells whether that pointer may still be used.
    hooks.isLive = [alive = desk_.life_.weak()] { return !alive.expired(); };
    // Answers as a request to the app would, wait and failures included, and then makes sure that
    // the element exists. It takes the mutex itself in both steps.
    hooks.check = [desk](const AXElement& element) {
        if (auto error = desk->awaitAnswer(element)) return *error;
        return desk->elementExists(element) ? AXError::success : AXError::invalidElement;
    };
    auto observer = std::make_shared<ElementObserver>(pid, std::move(callback), std::move(hooks));
    // The desktop keeps a weak reference, so the caller must hold on to the returned observer to
    // go on receiving events.
    desk_.observers_.push_back(observer);
    return {AXError::success, observer};
}

} // namespace Platform::Sim
