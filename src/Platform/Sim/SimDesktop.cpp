#include "Platform/Sim/SimDesktop.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "Platform/MemoryDefaults.h"
#include "Platform/Sim/SimFacilities.h"

namespace Platform::Sim {

namespace {
constexpr const char* ownBundleID = "com.tavrelin.app";
constexpr const char* dockBundleID = "com.apple.dock";
} // namespace

SimDesktop::SimDesktop(RunLoop& loop, Clock& clock, SimWorld world)
    : loop_(loop), clock_(clock), world_(std::move(world)) {
    screens_ = std::make_unique<ScreensView>(*this);
    windowServer_ = std::make_unique<WindowServerView>(*this);
    workspace_ = std::make_unique<WorkspaceView>(*this);
    accessibility_ = std::make_unique<AccessibilityView>(*this);
    recentDocuments_ = std::make_unique<SimRecentDocuments>(loop_);
    exits_ = std::make_unique<ProcessExitView>(*this);

    // This process is a running app of the desktop too, an accessory one.
    if (world_.ownPID == 0 || !findApp(world_.ownPID)) {
        SimApp self;
        self.pid = world_.ownPID != 0 ? world_.ownPID : nextPid();
        self.bundleID = ownBundleID;
        self.name = "Tavrelin";
        self.policy = ActivationPolicy::accessory;
        self.launchDate = clock_.now();
        world_.ownPID = self.pid;
        world_.apps.push_back(self);
    }
    if (world_.dock.present && !findApp(world_.dock.pid)) {
        SimApp dock;
        dock.pid = world_.dock.pid != 0 ? world_.dock.pid : nextPid();
        dock.bundleID = dockBundleID;
        dock.bundlePath = "/System/Library/CoreServices/Dock.app";
        dock.name = "Dock";
        dock.policy = ActivationPolicy::prohibited;
        dock.launchDate = clock_.now();
        world_.dock.pid = dock.pid;
        world_.apps.push_back(dock);
    }
    // Windows missing from the stacking order go behind the others, in the order given.
    for (const auto& w : world_.windows)
        if (std::find(world_.zOrder.begin(), world_.zOrder.end(), w.id) == world_.zOrder.end())
            world_.zOrder.push_back(w.id);
    std::erase_if(world_.zOrder, [this](uint32_t id) { return !findWindow(id); });
    for (auto& d : world_.displays) {
        if (d.spaces.empty()) d.spaces.push_back(SimSpace{nextSpaceID(), "", 0});
        if (d.currentSpace == 0 || std::none_of(d.spaces.begin(), d.spaces.end(),
                                                [&](const SimSpace& s) { return s.id == d.currentSpace; }))
            d.currentSpace = d.spaces.front().id;
        if (d.spacesIdentifier.empty()) d.spacesIdentifier = d.uuid;
    }
}

SimDesktop::~SimDesktop() {
    stop();
    *alive_ = false;
}

Screens& SimDesktop::screens() {
    return *screens_;
}
WindowServer& SimDesktop::windowServer() {
    return *windowServer_;
}
Workspace& SimDesktop::workspace() {
    return *workspace_;
}
Accessibility& SimDesktop::accessibility() {
    return *accessibility_;
}
ProcessExitWatcher& SimDesktop::processExitWatcher() {
    return *exits_;
}

std::shared_ptr<const Defaults> SimDesktop::foreignDefaults(const std::string& domain) {
    std::lock_guard lock(mutex_);
    if (domain != dockBundleID || !world_.dock.present) return nullptr;
    return std::make_shared<MemoryDefaults>(
        domain, PlistValue::Dictionary{{"orientation", world_.dock.orientation}}, true);
}

std::shared_ptr<ProcessExitHandle> SimDesktop::ProcessExitView::watch(int32_t pid,
                                                                      std::function<void()> onExit) {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.findApp(pid)) return nullptr;
    auto handle = std::make_shared<ExitHandle>(std::move(onExit));
    std::erase_if(desk_.exitWatches_, [](const auto& w) { return w.second.expired(); });
    desk_.exitWatches_.emplace_back(pid, handle);
    return handle;
}

void SimDesktop::start() {
    stop();
    std::weak_ptr<bool> alive = alive_;
    for (std::size_t i = 0; i < timeline_.size(); ++i) {
        scheduled_.push_back(loop_.postAfter(timeline_[i].at, [this, alive, i] {
            if (alive.lock() && i < timeline_.size() && timeline_[i].apply) timeline_[i].apply(*this);
        }));
    }
}

void SimDesktop::stop() {
    for (auto& c : scheduled_)
        c.cancel();
    scheduled_.clear();
}

void SimDesktop::setTimeline(std::vector<TimelineEvent> events) {
    stop();
    timeline_ = std::move(events);
}

// ---- Lookups --------------------------------------------------------------------------------

SimApp* SimDesktop::findApp(int32_t pid) {
    auto it =
        std::find_if(world_.apps.begin(), world_.apps.end(), [pid](const SimApp& a) { return a.pid == pid; });
    return it == world_.apps.end() ? nullptr : &*it;
}
const SimApp* SimDesktop::findApp(int32_t pid) const {
    return const_cast<SimDesktop*>(this)->findApp(pid);
}

SimWindow* SimDesktop::findWindow(uint32_t id) {
    // Looks run once per window on large desktops. The index checks each hit against the list
    // itself, so it needs no word of changes to the list and is rebuilt only on a miss.
    auto valid = [&](std::size_t i) { return i < world_.windows.size() && world_.windows[i].id == id; };
    if (auto hit = windowIndex_.find(id); hit != windowIndex_.end() && valid(hit->second))
        return &world_.windows[hit->second];
    windowIndex_.clear();
    for (std::size_t i = 0; i < world_.windows.size(); ++i)
        windowIndex_.emplace(world_.windows[i].id, i);
    auto hit = windowIndex_.find(id);
    return hit == windowIndex_.end() ? nullptr : &world_.windows[hit->second];
}
const SimWindow* SimDesktop::findWindow(uint32_t id) const {
    return const_cast<SimDesktop*>(this)->findWindow(id);
}

SimDisplay* SimDesktop::findDisplay(uint32_t id) {
    auto it = std::find_if(world_.displays.begin(), world_.displays.end(),
                           [id](const SimDisplay& d) { return d.id == id; });
    return it == world_.displays.end() ? nullptr : &*it;
}
const SimDisplay* SimDesktop::findDisplay(uint32_t id) const {
    return const_cast<SimDesktop*>(this)->findDisplay(id);
}

const SimDisplay* SimDesktop::displayOfSpace(int64_t spaceID) const {
    for (const auto& d : world_.displays)
        for (const auto& s : d.spaces)
            if (s.id == spaceID) return &d;
    return nullptr;
}

bool SimDesktop::isOnScreen(const SimWindow& w) const {
    if (w.minimized) return false;
    const SimApp* app = findApp(w.pid);
    if (!app || app->hidden) return false;
    if (w.space == 0) return true;
    const SimDisplay* d = displayOfSpace(w.space);
    return d && d->currentSpace == w.space;
}

RunningApp SimDesktop::runningApp(const SimApp& app) const {
    RunningApp r;
    r.pid = app.pid;
    r.bundleID = app.bundleID;
    r.bundlePath = app.bundlePath;
    r.name = app.name;
    r.launchDate = app.launchDate;
    r.activationPolicy = app.policy;
    r.isHidden = app.hidden;
    r.isActive = app.pid == world_.frontmost;
    return r;
}

int32_t SimDesktop::nextPid() const {
    int32_t max = 100;
    for (const auto& a : world_.apps)
        max = std::max(max, a.pid);
    max = std::max(max, world_.dock.pid);
    return max + 1;
}

uint32_t SimDesktop::nextWindowID() const {
    uint32_t max = 0;
    for (const auto& w : world_.windows)
        max = std::max(max, w.id);
    return max + 1;
}

int64_t SimDesktop::nextSpaceID() const {
    int64_t max = 0;
    for (const auto& d : world_.displays)
        for (const auto& s : d.spaces)
            max = std::max(max, s.id);
    return max + 1;
}

SimWorld SimDesktop::world() const {
    std::lock_guard lock(mutex_);
    return world_;
}

std::optional<SimWindow> SimDesktop::window(uint32_t id) const {
    std::lock_guard lock(mutex_);
    if (const auto* w = findWindow(id)) return *w;
    return std::nullopt;
}

std::optional<SimApp> SimDesktop::app(int32_t pid) const {
    std::lock_guard lock(mutex_);
    if (const auto* a = findApp(pid)) return *a;
    return std::nullopt;
}

std::vector<uint32_t> SimDesktop::onScreenWindowIDs() const {
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> ids;
    for (uint32_t id : world_.zOrder)
        if (const auto* w = findWindow(id); w && isOnScreen(*w)) ids.push_back(id);
    return ids;
}

std::vector<std::pair<std::string, std::string>> SimDesktop::openedURLs() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

// ---- Notifications --------------------------------------------------------------------------

void SimDesktop::notify(const char* name, std::optional<RunningApp> app) {
    std::weak_ptr<bool> alive = alive_;
    const void* sender = workspace_.get();
    if (std::string(name) == Screens::didChangeScreenParameters) sender = screens_.get();
    loop_.post([this, alive, name, sender, app = std::move(app)] {
        if (!alive.lock()) return;
        if (app)
            center_.post(name, sender, *app);
        else
            center_.post(name, sender);
    });
}

// ---- Mutators -------------------------------------------------------------------------------

void SimDesktop::bringToFront(uint32_t id) {
    std::erase(world_.zOrder, id);
    world_.zOrder.insert(world_.zOrder.begin(), id);
}

void SimDesktop::setFrontmost(int32_t pid) {
    if (world_.frontmost == pid) return;
    if (const SimApp* old = findApp(world_.frontmost)) {
        RunningApp before = runningApp(*old);
        before.isActive = false;
        notify(Workspace::didDeactivateApplication, before);
    }
    world_.frontmost = pid;
    if (const SimApp* app = findApp(pid)) notify(Workspace::didActivateApplication, runningApp(*app));
}

void SimDesktop::pickNewFrontmost() {
    // The app of the frontmost window on screen takes over, as when an app hides or quits.
    for (uint32_t id : world_.zOrder) {
        const SimWindow* w = findWindow(id);
        if (!w || !isOnScreen(*w) || w->layer != 0) continue;
        const SimApp* app = findApp(w->pid);
        if (app && app->policy == ActivationPolicy::regular && app->pid != world_.frontmost) {
            setFrontmost(app->pid);
            return;
        }
    }
    setFrontmost(0);
}

int32_t SimDesktop::launchApp(SimApp app, std::vector<SimWindow> windows) {
    std::lock_guard lock(mutex_);
    if (app.pid == 0 || findApp(app.pid)) app.pid = nextPid();
    app.launchDate = clock_.now();
    world_.apps.push_back(app);
    notify(Workspace::didLaunchApplication, runningApp(app));
    for (auto& w : windows) {
        w.pid = app.pid;
        openWindow(w);
    }
    if (app.policy == ActivationPolicy::regular) setFrontmost(app.pid);
    return app.pid;
}

void SimDesktop::removeApp(int32_t pid) {
    const SimApp* app = findApp(pid);
    if (!app) return;
    RunningApp gone = runningApp(*app);
    gone.isTerminated = true;
    gone.isActive = false;
    std::vector<uint32_t> ids;
    for (const auto& w : world_.windows)
        if (w.pid == pid) ids.push_back(w.id);
    for (uint32_t id : ids)
        closeWindow(id);
    const bool wasFront = world_.frontmost == pid;
    std::erase_if(world_.apps, [pid](const SimApp& a) { return a.pid == pid; });
    std::erase_if(timeouts_, [pid](const auto& e) { return e.first.pid == pid; });
    if (wasFront) {
        world_.frontmost = 0;
        pickNewFrontmost();
    }
    notify(Workspace::didTerminateApplication, gone);
    // Exit watchers hear of it on the main loop; a handle released or cancelled by then stays silent.
    std::weak_ptr<bool> alive = alive_;
    for (const auto& [watched, weak] : exitWatches_) {
        if (watched != pid) continue;
        loop_.post([alive, weak = weak] {
            if (!alive.lock()) return;
            if (auto handle = weak.lock()) handle->fire();
        });
    }
    std::erase_if(exitWatches_, [pid](const auto& w) { return w.first == pid || w.second.expired(); });
}

bool SimDesktop::quitApp(int32_t pid) {
    std::lock_guard lock(mutex_);
    if (!findApp(pid) || pid == world_.ownPID) return false;
    if (world_.dock.present && pid == world_.dock.pid) world_.dock.present = false;
    removeApp(pid);
    return true;
}

uint32_t SimDesktop::openWindow(SimWindow window) {
    std::lock_guard lock(mutex_);
    if (!findApp(window.pid)) return 0;
    if (window.id == 0 || findWindow(window.id)) window.id = nextWindowID();
    if (window.space != 0 && !displayOfSpace(window.space)) window.space = 0;
    world_.windows.push_back(window);
    bringToFront(window.id);
    emitAX(AXElement{window.pid, 0}, windowElement(window), AXName::windowCreated);
    return window.id;
}

bool SimDesktop::closeWindow(uint32_t id) {
    std::lock_guard lock(mutex_);
    SimWindow* w = findWindow(id);
    if (!w) return false;
    const AXElement element = windowElement(*w);
    std::erase(world_.zOrder, id);
    std::erase_if(world_.windows, [id](const SimWindow& x) { return x.id == id; });
    timeouts_.erase(element);
    emitAX(element, element, AXName::elementDestroyed);
    return true;
}

bool SimDesktop::moveWindow(uint32_t id, const Rect& frame) {
    std::lock_guard lock(mutex_);
    SimWindow* w = findWindow(id);
    if (!w) return false;
    const bool moved = w->frame.origin() != frame.origin(), resized = w->frame.size() != frame.size();
    w->frame = frame;
    if (moved) emitAX(windowElement(*w), windowElement(*w), AXName::moved);
    if (resized) emitAX(windowElement(*w), windowElement(*w), AXName::resized);
    return true;
}

bool SimDesktop::setWindowTitle(uint32_t id, std::optional<std::string> title) {
    std::lock_guard lock(mutex_);
    SimWindow* w = findWindow(id);
    if (!w) return false;
    w->title = std::move(title);
    emitAX(windowElement(*w), windowElement(*w), AXName::titleChanged);
    return true;
}

void SimDesktop::doMinimize(SimWindow& w) {
    if (w.minimized) return;
    w.minimized = true;
    w.minimizedAt = clock_.uptime();
    emitAX(windowElement(w), windowElement(w), AXName::windowMiniaturized);
}

void SimDesktop::doRestore(SimWindow& w) {
    if (!w.minimized) return;
    w.minimized = false;
    bringToFront(w.id);
    emitAX(windowElement(w), windowElement(w), AXName::windowDeminiaturized);
}

bool SimDesktop::minimizeWindow(uint32_t id) {
    std::lock_guard lock(mutex_);
    SimWindow* w = findWindow(id);
    if (!w) return false;
    doMinimize(*w);
    return true;
}

bool SimDesktop::restoreWindow(uint32_t id) {
    std::lock_guard lock(mutex_);
    SimWindow* w = findWindow(id);
    if (!w) return false;
    doRestore(*w);
    return true;
}

bool SimDesktop::raiseWindow(uint32_t id) {
    std::lock_guard lock(mutex_);
    if (!findWindow(id)) return false;
    bringToFront(id);
    return true;
}

bool SimDesktop::activateApp(int32_t pid) {
    std::lock_guard lock(mutex_);
    SimApp* app = findApp(pid);
    if (!app) return false;
    if (app->hidden) {
        app->hidden = false;
        notify(Workspace::didUnhideApplication, runningApp(*app));
    }
    // The app's windows come forward together, keeping their order among themselves.
    std::vector<uint32_t> mine, others;
    for (uint32_t id : world_.zOrder) {
        const SimWindow* w = findWindow(id);
        (w && w->pid == pid ? mine : others).push_back(id);
    }
    mine.insert(mine.end(), others.begin(), others.end());
    world_.zOrder = std::move(mine);
    setFrontmost(pid);
    return true;
}

bool SimDesktop::hideApp(int32_t pid) {
    std::lock_guard lock(mutex_);
    SimApp* app = findApp(pid);
    if (!app || app->hidden || pid == world_.ownPID) return false;
    app->hidden = true;
    notify(Workspace::didHideApplication, runningApp(*app));
    if (world_.frontmost == pid) pickNewFrontmost();
    return true;
}

bool SimDesktop::unhideApp(int32_t pid) {
    std::lock_guard lock(mutex_);
    SimApp* app = findApp(pid);
    if (!app || !app->hidden) return false;
    app->hidden = false;
    notify(Workspace::didUnhideApplication, runningApp(*app));
    return true;
}

bool SimDesktop::switchSpace(uint32_t displayID, int64_t spaceID) {
    std::lock_guard lock(mutex_);
    SimDisplay* d = findDisplay(displayID);
    if (!d ||
        std::none_of(d->spaces.begin(), d->spaces.end(), [&](const SimSpace& s) { return s.id == spaceID; }))
        return false;
    if (d->currentSpace == spaceID) return true;
    d->currentSpace = spaceID;
    notify(Workspace::activeSpaceDidChange);
    return true;
}

int64_t SimDesktop::addSpace(uint32_t displayID, int64_t type, std::string uuid) {
    std::lock_guard lock(mutex_);
    if (!findDisplay(displayID)) return 0;
    const int64_t id = nextSpaceID();
    findDisplay(displayID)->spaces.push_back(SimSpace{id, std::move(uuid), type});
    return id;
}

int64_t SimDesktop::enterFullScreen(uint32_t windowID) {
    std::lock_guard lock(mutex_);
    SimWindow* w = findWindow(windowID);
    if (!w) return 0;
    const SimDisplay* home = w->space != 0 ? displayOfSpace(w->space) : nullptr;
    if (!home) {
        // A window on every Space belongs to the display that holds its centre (else the main one).
        for (const auto& d : world_.displays)
            if (d.bounds.contains(Point{w->frame.midX(), w->frame.midY()})) home = &d;
        if (!home && !world_.displays.empty()) home = &world_.displays.front();
    }
    if (!home) return 0;
    const uint32_t displayID = home->id;
    const Rect bounds = home->bounds;
    const int64_t space = addSpace(displayID, 4, "FS-" + std::to_string(windowID));
    w = findWindow(windowID);
    w->space = space;
    w->frame = bounds;
    switchSpace(displayID, space);
    return space;
}

uint32_t SimDesktop::plugDisplay(SimDisplay display) {
    std::lock_guard lock(mutex_);
    if (display.id == 0 || findDisplay(display.id)) {
        uint32_t max = 0;
        for (const auto& d : world_.displays)
            max = std::max(max, d.id);
        display.id = max + 1;
    }
    if (display.uuid.empty()) display.uuid = "SIM-DISPLAY-" + std::to_string(display.id);
    if (display.spacesIdentifier.empty()) display.spacesIdentifier = display.uuid;
    if (display.name.empty()) display.name = "Display " + std::to_string(display.id);
    if (display.spaces.empty()) display.spaces.push_back(SimSpace{nextSpaceID(), "", 0});
    if (display.currentSpace == 0) display.currentSpace = display.spaces.front().id;
    world_.displays.push_back(display);
    notify(Screens::didChangeScreenParameters);
    return display.id;
}

bool SimDesktop::unplugDisplay(uint32_t id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(world_.displays.begin(), world_.displays.end(),
                           [id](const SimDisplay& d) { return d.id == id; });
    if (it == world_.displays.end() || world_.displays.size() < 2) return false;
    const SimDisplay gone = *it;
    world_.displays.erase(it);
    SimDisplay& main = world_.displays.front();
    std::vector<int64_t> goneSpaces;
    for (const auto& s : gone.spaces)
        goneSpaces.push_back(s.id);
    for (auto& w : world_.windows) {
        const bool onGoneSpace = std::find(goneSpaces.begin(), goneSpaces.end(), w.space) != goneSpaces.end();
        const bool insideGone = w.space == 0 && gone.bounds.contains(Point{w.frame.midX(), w.frame.midY()});
        if (!onGoneSpace && !insideGone) continue;
        // The window keeps its place relative to the display's corner, clamped into the main display.
        Rect f = w.frame;
        f.x =
            main.bounds.x + std::clamp(f.x - gone.bounds.x, 0.0, std::max(0.0, main.bounds.width - f.width));
        f.y = main.bounds.y +
              std::clamp(f.y - gone.bounds.y, 0.0, std::max(0.0, main.bounds.height - f.height));
        w.frame = f;
        if (onGoneSpace) w.space = main.currentSpace;
    }
    if (world_.dock.present && world_.dock.display == id) world_.dock.display = main.id;
    notify(Screens::didChangeScreenParameters);
    return true;
}

void SimDesktop::setAccessibilityTrusted(bool trusted) {
    std::lock_guard lock(mutex_);
    world_.accessibilityTrusted = trusted;
}

void SimDesktop::setScreenRecordingGranted(bool granted) {
    std::lock_guard lock(mutex_);
    world_.screenRecordingGranted = granted;
}

bool SimDesktop::setAXBehaviour(int32_t pid, SimAXBehaviour behaviour) {
    std::lock_guard lock(mutex_);
    SimApp* app = findApp(pid);
    if (!app) return false;
    app->ax = behaviour;
    return true;
}

bool SimDesktop::setMenuBar(int32_t pid, std::vector<SimMenuItem> menuBar) {
    std::lock_guard lock(mutex_);
    SimApp* app = findApp(pid);
    if (!app) return false;
    app->menuBar = std::move(menuBar);
    return true;
}

bool SimDesktop::setWindowAXFailure(uint32_t id, const std::string& attribute, std::optional<AXError> error) {
    std::lock_guard lock(mutex_);
    SimWindow* w = findWindow(id);
    if (!w) return false;
    if (error)
        w->axFailures[attribute] = *error;
    else
        w->axFailures.erase(attribute);
    return true;
}

bool SimDesktop::setWindowEntryOverride(uint32_t id, const std::string& key, PlistValue value) {
    std::lock_guard lock(mutex_);
    SimWindow* w = findWindow(id);
    if (!w) return false;
    w->entryOverrides[key] = std::move(value);
    return true;
}

void SimDesktop::setWindowListAvailable(bool available) {
    std::lock_guard lock(mutex_);
    world_.windowListAvailable = available;
}

void SimDesktop::setSpacesAvailable(bool available) {
    std::lock_guard lock(mutex_);
    world_.spacesAvailable = available;
}

void SimDesktop::setManagedSpacesOverride(std::optional<PlistValue> answer) {
    std::lock_guard lock(mutex_);
    world_.managedSpacesOverride = std::move(answer);
}

void SimDesktop::setWindowIDLookupAvailable(bool available) {
    std::lock_guard lock(mutex_);
    world_.windowIDLookupAvailable = available;
}

bool SimDesktop::setDockStatusLabel(const std::string& title, std::optional<std::string> label) {
    std::lock_guard lock(mutex_);
    if (!world_.dock.present) return false;
    for (auto& item : world_.dock.items) {
        if (item.title != title) continue;
        if (item.statusLabel == label) return true;
        item.statusLabel = std::move(label);
        emitAX(dockItemElement(item), dockItemElement(item), AXName::statusLabelChanged);
        return true;
    }
    return false;
}

int32_t SimDesktop::relaunchDock() {
    std::lock_guard lock(mutex_);
    if (!world_.dock.pid) return 0;
    SimApp dock;
    if (const SimApp* old = findApp(world_.dock.pid)) dock = *old;
    removeApp(world_.dock.pid);
    dock.pid = nextPid();
    dock.launchDate = clock_.now();
    world_.apps.push_back(dock);
    world_.dock.pid = dock.pid;
    world_.dock.present = true;
    ++world_.dock.generation;
    notify(Workspace::didLaunchApplication, runningApp(dock));
    return dock.pid;
}

void SimDesktop::spendTime(double seconds) {
    if (seconds <= 0) return;
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(&clock_))
        virtualClock->advance(seconds);
    else
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// ---- Screens and the window server ----------------------------------------------------------

std::vector<ScreenInfo> SimDesktop::screenInfos() const {
    std::vector<ScreenInfo> out;
    if (world_.displays.empty()) return out;
    const double primaryHeight = world_.displays.front().bounds.height;
    for (const auto& d : world_.displays) {
        if (!d.hasScreen) continue;
        ScreenInfo s;
        s.displayID = d.id;
        s.name = d.name;
        s.scale = d.scale;
        s.frame = Screens::flipped(d.bounds, primaryHeight);
        Rect v = s.frame;
        v.height -= d.menuBarHeight;
        if (world_.dock.present && world_.dock.display == d.id) {
            if (world_.dock.orientation == "left") {
                v.x += world_.dock.size;
                v.width -= world_.dock.size;
            } else if (world_.dock.orientation == "right") {
                v.width -= world_.dock.size;
            } else {
                v.y += world_.dock.size;
                v.height -= world_.dock.size;
            }
        }
        s.visibleFrame = v;
        out.push_back(s);
    }
    return out;
}

PlistValue SimDesktop::windowEntry(const SimWindow& w, bool onScreen) const {
    PlistValue::Dictionary e;
    e[WindowKey::number] = static_cast<int64_t>(w.id);
    e[WindowKey::ownerPID] = static_cast<int64_t>(w.pid);
    if (const SimApp* app = findApp(w.pid); app && app->name) e[WindowKey::ownerName] = *app->name;
    // Titles of other apps' windows are given only to a process that may record the screen.
    if (w.title && (world_.screenRecordingGranted || w.pid == world_.ownPID)) e[WindowKey::name] = *w.title;
    e[WindowKey::bounds] = WindowServer::boundsValue(w.frame);
    e[WindowKey::layer] = w.layer;
    e[WindowKey::alpha] = w.alpha;
    e[WindowKey::isOnScreen] = onScreen;
    for (const auto& [key, value] : w.entryOverrides) {
        if (value.isAbsent())
            e.erase(key);
        else
            e[key] = value;
    }
    return e;
}

PlistValue SimDesktop::spaceDictionary(const SimSpace& s) const {
    return PlistValue::Dictionary{{SpacesKey::managedSpaceID, s.id},
                                  {SpacesKey::id64, s.id},
                                  {SpacesKey::type, s.type},
                                  {SpacesKey::uuid, s.uuid}};
}

Rect SimDesktop::dockListFrame() const {
    const SimDock& dock = world_.dock;
    const SimDisplay* d = findDisplay(dock.display);
    if (!d && !world_.displays.empty()) d = &world_.displays.front();
    if (!d) return Rect{};
    const double length = std::max<double>(1, static_cast<double>(dock.items.size())) * dock.size;
    const Rect b = d->bounds;
    if (dock.orientation == "left") return Rect{b.x, b.midY() - length / 2, dock.size, length};
    if (dock.orientation == "right")
        return Rect{b.maxX() - dock.size, b.midY() - length / 2, dock.size, length};
    return Rect{b.midX() - length / 2, b.maxY() - dock.size, length, dock.size};
}

// ---- Facilities -----------------------------------------------------------------------------

std::vector<ScreenInfo> SimDesktop::ScreensView::screens() const {
    std::lock_guard lock(desk_.mutex_);
    return desk_.screenInfos();
}

NotificationCenter& SimDesktop::ScreensView::notificationCenter() {
    return desk_.center_;
}

std::vector<std::pair<const SimWindow*, bool>> SimDesktop::listedWindows(uint32_t options) const {
    // Higher layers stand in front; within a layer the stacking order holds.
    // One index per query keeps large desktops linear (the benchmarks list thousands of windows).
    std::unordered_map<uint32_t, const SimWindow*> byID;
    byID.reserve(world_.windows.size());
    for (const auto& w : world_.windows)
        byID.emplace(w.id, &w);
    std::vector<const SimWindow*> ordered;
    ordered.reserve(world_.zOrder.size());
    for (uint32_t id : world_.zOrder)
        if (auto it = byID.find(id); it != byID.end()) ordered.push_back(it->second);
    std::stable_sort(ordered.begin(), ordered.end(), [](auto a, auto b) { return a->layer > b->layer; });
    std::vector<std::pair<const SimWindow*, bool>> out;
    out.reserve(ordered.size());
    for (const SimWindow* w : ordered) {
        const bool onScreen = isOnScreen(*w);
        if ((options & WindowListOption::onScreenOnly) && !onScreen) continue;
        if ((options & WindowListOption::excludeDesktopElements) && w->layer < -1) continue;
        out.emplace_back(w, onScreen);
    }
    return out;
}

PlistValue SimDesktop::WindowServerView::windowList(uint32_t options) const {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.world_.windowListAvailable) return {};
    PlistValue::Array list;
    const auto listed = desk_.listedWindows(options);
    list.reserve(listed.size());
    for (const auto& [w, onScreen] : listed)
        list.push_back(desk_.windowEntry(*w, onScreen));
    return list;
}

std::optional<std::vector<WindowSignatureEntry>>
SimDesktop::WindowServerView::windowSignatures(uint32_t options) const {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.world_.windowListAvailable) return std::nullopt;
    std::vector<WindowSignatureEntry> out;
    const auto listed = desk_.listedWindows(options);
    out.reserve(listed.size());
    for (const auto& [w, onScreen] : listed) {
        // A window whose entry is doctored answers through the full entry, so both queries agree.
        if (!w->entryOverrides.empty()) {
            out.push_back(WindowServer::signatureOf(desk_.windowEntry(*w, onScreen)));
            continue;
        }
        WindowSignatureEntry e;
        e.number = static_cast<int64_t>(w->id);
        e.ownerPID = static_cast<int64_t>(w->pid);
        e.layer = w->layer;
        e.bounds = w->frame;
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<uint32_t> SimDesktop::WindowServerView::activeDisplays() const {
    std::lock_guard lock(desk_.mutex_);
    std::vector<uint32_t> ids;
    for (const auto& d : desk_.world_.displays)
        ids.push_back(d.id);
    return ids;
}

Rect SimDesktop::WindowServerView::displayBounds(uint32_t displayID) const {
    std::lock_guard lock(desk_.mutex_);
    const SimDisplay* d = desk_.findDisplay(displayID);
    return d ? d->bounds : Rect{};
}

uint32_t SimDesktop::WindowServerView::mainDisplay() const {
    std::lock_guard lock(desk_.mutex_);
    return desk_.world_.displays.empty() ? 0 : desk_.world_.displays.front().id;
}

std::optional<std::string> SimDesktop::WindowServerView::displayUUID(uint32_t displayID) const {
    std::lock_guard lock(desk_.mutex_);
    const SimDisplay* d = desk_.findDisplay(displayID);
    if (!d || d->uuid.empty()) return std::nullopt;
    return d->uuid;
}

PlistValue SimDesktop::WindowServerView::managedDisplaySpaces() const {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.world_.spacesAvailable) return {};
    if (desk_.world_.managedSpacesOverride) return *desk_.world_.managedSpacesOverride;
    PlistValue::Array list;
    for (const auto& d : desk_.world_.displays) {
        PlistValue::Array spaces;
        PlistValue current;
        for (const auto& s : d.spaces) {
            spaces.push_back(desk_.spaceDictionary(s));
            if (s.id == d.currentSpace) current = desk_.spaceDictionary(s);
        }
        PlistValue::Dictionary entry;
        entry.emplace(SpacesKey::displayIdentifier, d.spacesIdentifier);
        entry.emplace(SpacesKey::spaces, std::move(spaces));
        if (!current.isAbsent()) entry.emplace(SpacesKey::currentSpace, std::move(current));
        list.emplace_back(std::move(entry));
    }
    return list;
}

PlistValue SimDesktop::WindowServerView::spacesForWindows(const std::vector<uint32_t>& windowIDs,
                                                          int mask) const {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.world_.spacesAvailable) return {};
    std::vector<int64_t> found;
    auto add = [&found](int64_t id) {
        if (std::find(found.begin(), found.end(), id) == found.end()) found.push_back(id);
    };
    for (uint32_t wid : windowIDs) {
        const SimWindow* w = desk_.findWindow(wid);
        if (!w) continue;
        if (w->space != 0) {
            add(w->space);
        } else {
            for (const auto& d : desk_.world_.displays)
                for (const auto& s : d.spaces)
                    add(s.id);
        }
    }
    PlistValue::Array ids;
    if (mask == 0) return ids;
    for (int64_t id : found)
        ids.emplace_back(id);
    return ids;
}

bool SimDesktop::WindowServerView::screenCaptureAccess() const {
    std::lock_guard lock(desk_.mutex_);
    return desk_.world_.screenRecordingGranted;
}

bool SimDesktop::WindowServerView::requestScreenCaptureAccess() {
    // The request only shows the system's prompt; the grant comes from the user (a timeline event).
    return screenCaptureAccess();
}

std::vector<RunningApp> SimDesktop::WorkspaceView::runningApplications() const {
    std::lock_guard lock(desk_.mutex_);
    std::vector<RunningApp> out;
    for (const auto& a : desk_.world_.apps)
        out.push_back(desk_.runningApp(a));
    return out;
}

std::optional<RunningApp> SimDesktop::WorkspaceView::runningApplication(int32_t pid) const {
    std::lock_guard lock(desk_.mutex_);
    if (const SimApp* a = desk_.findApp(pid)) return desk_.runningApp(*a);
    return std::nullopt;
}

std::optional<RunningApp> SimDesktop::WorkspaceView::frontmostApplication() const {
    std::lock_guard lock(desk_.mutex_);
    if (const SimApp* a = desk_.findApp(desk_.world_.frontmost)) return desk_.runningApp(*a);
    return std::nullopt;
}

int32_t SimDesktop::WorkspaceView::ownProcessID() const {
    std::lock_guard lock(desk_.mutex_);
    return desk_.world_.ownPID;
}

bool SimDesktop::WorkspaceView::activate(int32_t pid, uint32_t) {
    double delay = 0;
    {
        std::lock_guard lock(desk_.mutex_);
        const SimApp* app = desk_.findApp(pid);
        if (!app) return false;
        delay = app->activationDelay;
    }
    if (delay <= 0) return desk_.activateApp(pid);
    // A slow app: asked now, in front later (unless it quit meanwhile).
    desk_.loop_.postAfter(delay, [alive = std::weak_ptr<bool>(desk_.alive_), &desk = desk_, pid] {
        if (alive.lock()) desk.activateApp(pid);
    });
    return true;
}
bool SimDesktop::WorkspaceView::hide(int32_t pid) {
    return desk_.hideApp(pid);
}
bool SimDesktop::WorkspaceView::unhide(int32_t pid) {
    return desk_.unhideApp(pid);
}

bool SimDesktop::WorkspaceView::terminate(int32_t pid) {
    std::lock_guard lock(desk_.mutex_);
    const SimApp* a = desk_.findApp(pid);
    if (!a) return false;
    if (a->refusesToQuit) return true; // asked, and it said no
    return desk_.quitApp(pid);
}

bool SimDesktop::WorkspaceView::forceTerminate(int32_t pid) {
    return desk_.quitApp(pid);
}

void SimDesktop::WorkspaceView::launchApplication(const std::string& appPath, LaunchCompletion completion) {
    std::optional<int32_t> pid;
    std::string error;
    {
        std::lock_guard lock(desk_.mutex_);
        for (const auto& a : desk_.world_.apps)
            if (a.bundlePath == appPath) pid = a.pid;
        if (pid) {
            desk_.activateApp(*pid);
        } else {
            auto it = std::find_if(desk_.world_.installed.begin(), desk_.world_.installed.end(),
                                   [&](const SimInstalledApp& i) { return i.app.bundlePath == appPath; });
            if (it == desk_.world_.installed.end()) {
                error = "The application \"" + appPath + "\" could not be found.";
            } else {
                const SimInstalledApp installed = *it;
                pid = desk_.launchApp(installed.app, installed.windows);
            }
        }
    }
    if (!completion) return;
    std::weak_ptr<bool> alive = desk_.alive_;
    desk_.loop_.post([alive, completion, pid, error] {
        if (alive.lock()) completion(pid, error);
    });
}

void SimDesktop::WorkspaceView::open(const std::vector<std::string>& urls,
                                     const std::optional<std::string>& appPath, OpenCompletion completion) {
    {
        std::lock_guard lock(desk_.mutex_);
        for (const auto& u : urls)
            desk_.opened_.emplace_back(u, appPath.value_or(""));
    }
    if (appPath) {
        launchApplication(*appPath, [completion](std::optional<int32_t> pid, const std::string& error) {
            if (completion) completion(pid.has_value(), error);
        });
        return;
    }
    if (!completion) return;
    std::weak_ptr<bool> alive = desk_.alive_;
    desk_.loop_.post([alive, completion] {
        if (alive.lock()) completion(true, "");
    });
}

NotificationCenter& SimDesktop::WorkspaceView::notificationCenter() {
    return desk_.center_;
}

} // namespace Platform::Sim
