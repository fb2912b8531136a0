/*
 * Runs a made-up desktop held in world_: it completes the world it is given, answers lookups,
 * plays a timed list of events and tells listeners about changes. mutex_ guards the world; the
 * find and next helpers don't take it, so their callers must hold it. Notices are queued and go
 * out in a later turn of the loop without the lock, so a listener may call back in. Those tasks
 * carry a weak life_ token and do nothing once the desktop is gone. start() begins the timeline,
 * and a timer then leads from one due event to the next.
 */
#include "Platform/Sim/SimDesktop.h"

#include <QLoggingCategory>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "Platform/Doubles/VirtualClock.h"
#include "Platform/Sim/SimFacilities.h"
#include "Platform/Support/ElementObserver.h"
#include "Platform/Support/MemoryDefaults.h"

Q_LOGGING_CATEGORY(lcSimDesktop, "tavrelin.sim")

namespace Platform::Sim {

namespace {
constexpr const char* ownBundleID = "com.tavrelin.app";
constexpr const char* dockBundleID = "com.apple.dock";
constexpr const char* dockPreferencesChanged = "com.apple.dock.prefchanged";

/// The local calendar day of a wall time, as a number that differs between days.
long simLocalDay(double wallTime) {
    // floor() rounds down where a bare cast would round toward zero: -0.5 belongs to second -1,
    // not to second 0.
    const auto t = static_cast<time_t>(std::floor(wallTime));
    tm local{};
    localtime_r(&t, &local);
    // The factor 1000 leaves room for the day of the year, at most 365. The last day of 2023 gives
    // 2023364 and the next one 2024000.
    return (local.tm_year + 1900L) * 1000L + local.tm_yday;
}
} // namespace

SimDesktop::SimDesktop(RunLoop& loop, Clock& clock, SimWorld world)
    : loop_(loop), clock_(clock), world_(std::move(world)) {
    screens_ = std::make_unique<ScreensView>(*this);
    windowServer_ = std::make_unique<WindowServerView>(*this);
    workspace_ = std::make_unique<WorkspaceView>(*this);
    accessibility_ = std::make_unique<AccessibilityView>(*this);
    recentDocuments_ = std::make_unique<SimRecentDocuments>(loop_);
    exits_ = std::make_unique<ProcessExitView>(*this);
    capture_ = std::make_unique<SimScreenCapture>(*this, loop_);
    // Made before the folder watcher and the trash emptier, which are both built on it.
    files_ = std::make_unique<SimFileSystem>(clock_);
    files_->setTimeSpender([this](const std::string& folder, double seconds) {
        qCInfo(lcSimDesktop, "The simulated folder %s is being listed, which takes %g s", folder.c_str(),
               seconds);
        spendTime(seconds);
    });
    folderWatcher_ = std::make_unique<SimFolderWatcher>(*files_, loop_);
    trashEmptier_ = std::make_unique<SimTrashEmptier>(*files_);
    // On the test clock, setting the wall time is the user setting the date.
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(&clock_)) {
        // Moving the clock from 10:00 to 11:00 sends only clockChanged; moving it past local
        // midnight, in either direction, sends dayChanged as well. With any other kind of clock
        // nothing is observed.
        wallClockToken_ = virtualClock->observeWallClockSet([this](double before, double after) {
            postSystemEvent(SystemEvent::clockChanged);
            if (simLocalDay(before) != simLocalDay(after)) postSystemEvent(SystemEvent::dayChanged);
        });
    }

    // Running apps go before installed ones because addAppIcon() keeps the first name for a path,
    // so the name of the running app wins.
    for (const auto& app : world_.apps)
        if (app.bundlePath) appBundles_->addAppIcon(*app.bundlePath, app.name.value_or(""));
    for (const auto& installed : world_.installed)
        if (installed.app.bundlePath)
            appBundles_->addAppIcon(*installed.app.bundlePath, installed.app.name.value_or(""));

    // This process is a running app of the desktop too, an accessory one.
    if (world_.ownPID == 0 || !findApp(world_.ownPID)) {
        SimApp self;
        // A pid the world asks for is kept. In a world without apps or pids this process gets 101
        // and the Dock, added after it, gets 102.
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
    // The opposite case: ids in the stacking order that have no window are dropped.
    std::erase_if(world_.zOrder, [this](uint32_t id) { return !findWindow(id); });
    for (auto& d : world_.displays) {
        // isOnScreen() needs a current space for each display. nextSpaceID() looks at all
        // displays, so two that come without spaces in an otherwise empty world get 1 and 2, not
        // the same id.
        if (d.spaces.empty()) d.spaces.push_back(SimSpace{nextSpaceID(), "", 0});
        // A current space that is unset or belongs to another display falls back to the first one
        // here.
        if (d.currentSpace == 0 || std::none_of(d.spaces.begin(), d.spaces.end(),
                                                [&](const SimSpace& s) { return s.id == d.currentSpace; }))
            d.currentSpace = d.spaces.front().id;
        if (d.spacesIdentifier.empty()) d.spacesIdentifier = d.uuid;
    }
}

// The timeline stops first so that no event plays during teardown. The pointer was built on the
// panel host, so it has to go before it.
SimDesktop::~SimDesktop() {
    stop();
    pointer_.reset();
    panels_.reset();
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
    // Holds the values of this moment. A later setDockPreferences() does not reach it, so a reader
    // has to ask again after the change message.
    return std::make_shared<MemoryDefaults>(
        domain,
        PlistValue::Dictionary{{"orientation", world_.dock.orientation},
                               {"autohide", world_.dock.autohide},
                               {"magnification", world_.dock.magnification}},
        true);
}

std::shared_ptr<ProcessExitHandle> SimDesktop::ProcessExitView::watch(int32_t pid,
                                                                      std::function<void()> onExit) {
    std::lock_guard lock(desk_.mutex_);
    // A process that is not running cannot be watched, and the caller learns it from the null.
    if (!desk_.findApp(pid)) return nullptr;
    auto handle = std::make_shared<ExitHandle>(std::move(onExit));
    // The list holds handles weakly, so the caller owns the watch and ends it by letting go of the
    // handle. Entries left behind that way are cleared out here.
    std::erase_if(desk_.exitWatches_, [](const auto& w) { return w.second.expired(); });
    desk_.exitWatches_.emplace_back(pid, handle);
    return handle;
}

void SimDesktop::start() {
    stop();
    // Positions are sorted, not the events, so timeline_ keeps its given order. Events at 2, 0 and
    // 2 seconds give the order 1, 0, 2.
    timelineOrder_.resize(timeline_.size());
    for (std::size_t i = 0; i < timeline_.size(); ++i)
        timelineOrder_[i] = i;
    // Events of the same moment keep the scenario's order.
    std::stable_sort(timelineOrder_.begin(), timelineOrder_.end(),
                     [this](std::size_t a, std::size_t b) { return timeline_[a].at < timeline_[b].at; });
    timelineNext_ = 0;
    // Event times count from this moment, so a second start() plays the whole timeline again.
    timelineStart_ = clock_.uptime();
    if (!timeline_.empty())
        qCInfo(lcSimDesktop, "The simulated desktop plays a timeline of %zu events", timeline_.size());
    armTimeline();
}

void SimDesktop::stop() {
    timelineTimer_.cancel();
    // With no order left armTimeline() has nothing to arm. The events themselves stay for another
    // start().
    timelineOrder_.clear();
    timelineNext_ = 0;
}

void SimDesktop::armTimeline() {
    if (timelineNext_ >= timelineOrder_.size()) return;
    const double due = timelineStart_ + timeline_[timelineOrder_[timelineNext_]].at;
    // An overdue event gets a delay of 0 but still goes through the loop, so start() returns
    // before anything plays.
    timelineTimer_ = loop_.postAfter(std::max(0.0, due - clock_.uptime()), [this, alive = life_.weak()] {
        if (alive.get()) playTimeline();
    });
}

void SimDesktop::playTimeline() {
    // A turn plays a bounded number of events, so that a dense timeline leaves the loop room for
    // everything else. A timer that fired early (timers count whole milliseconds) is armed again.
    constexpr int mostPerTurn = 512;
    // Read once per turn: an event that falls due while others are being applied waits for the
    // next turn.
    const double now = clock_.uptime();
    for (int played = 0; played < mostPerTurn && timelineNext_ < timelineOrder_.size(); ++played) {
        const TimelineEvent& event = timeline_[timelineOrder_[timelineNext_]];
        if (timelineStart_ + event.at > now) break;
        // Moved on before the event runs. An event that calls start() sets the position back to 0,
        // and counting afterwards would skip the first event of the new run.
        ++timelineNext_;
        if (event.apply) event.apply(*this);
    }
    // With 1000 events due at once, 512 play now and this arms a timer without delay for the other
    // 488.
    armTimeline();
}

void SimDesktop::setTimeline(std::vector<TimelineEvent> events) {
    // timelineOrder_ holds positions in the old list, so it must be cleared before the list is
    // replaced. Nothing plays until start().
    stop();
    timeline_ = std::move(events);
}

// ---- Lookups --------------------------------------------------------------------------------

SimApp* SimDesktop::findApp(int32_t pid) {
    auto it =
        std::find_if(world_.apps.begin(), world_.apps.end(), [pid](const SimApp& a) { return a.pid == pid; });
    // Points into the vector, so adding or removing an app can leave it dangling. Use it under the
    // lock and don't keep it.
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
    // An id that does not exist also ends up here, so each such lookup costs a full pass. If two
    // windows share an id, emplace() keeps the first.
    windowIndex_.clear();
    for (std::size_t i = 0; i < world_.windows.size(); ++i)
        windowIndex_.emplace(world_.windows[i].id, i);
    auto hit = windowIndex_.find(id);
    return hit == windowIndex_.end() ? nullptr : &world_.windows[hit->second];
}
const SimWindow* SimDesktop::findWindow(uint32_t id) const {
    // Even this const lookup may rebuild windowIndex_, so readers need the lock as much as writers
    // do.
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
    // A window whose app is not in the list counts as off screen, like one of a hidden app.
    if (!app || app->hidden) return false;
    // Space 0 stands for a window shown on whichever space is current; nextSpaceID() starts at 1
    // and never gives it out.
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
    // Worked out from world_.frontmost, so a RunningApp made earlier does not follow a change of
    // the active app.
    r.isActive = app.pid == world_.frontmost;
    return r;
}

int32_t SimDesktop::nextPid() const {
    // The first pid given out is 101. Helper processes and the Dock's pid count too, as the Dock
    // may not be in the list yet.
    int32_t max = 100;
    for (const auto& a : world_.apps) {
        max = std::max(max, a.pid);
        for (int32_t p : a.processes)
            max = std::max(max, p);
    }
    max = std::max(max, world_.dock.pid);
    return max + 1;
}

uint32_t SimDesktop::nextWindowID() const {
    uint32_t max = windowIDFloor_;
    for (const auto& w : world_.windows)
        max = std::max(max, w.id);
    return max + 1;
}

uint32_t SimDesktop::reserveWindowID() {
    std::lock_guard lock(mutex_);
    // Raising the floor keeps the id taken though no window bears it yet. If the highest id is 40,
    // two calls give 41 and 42, while nextWindowID() alone would give 41 twice.
    windowIDFloor_ = nextWindowID();
    return windowIDFloor_;
}

SimPanelHost& SimDesktop::panelHost() {
    if (!panels_) panels_ = std::make_unique<SimPanelHost>(*this);
    return *panels_;
}

SimPointer& SimDesktop::pointer() {
    // Asking for the pointer also makes the panel host if there is none yet.
    if (!pointer_) pointer_ = std::make_unique<SimPointer>(*this, panelHost());
    return *pointer_;
}

int32_t SimDesktop::ownPID() const {
    std::lock_guard lock(mutex_);
    return world_.ownPID;
}

double SimDesktop::mainDisplayHeight() const {
    std::lock_guard lock(mutex_);
    // The first display in the list counts as the main one; without displays the height is 0.
    return world_.displays.empty() ? 0 : world_.displays.front().bounds.height;
}

uint32_t SimDesktop::windowAt(Point location) const {
    std::lock_guard lock(mutex_);
    // The location counts up from the bottom of the main display and frames count down from its
    // top: at a height of 900, y = 100 becomes 800. mainDisplayHeight() locks again, so mutex_
    // must be one that a thread can take twice.
    const Point p{location.x, mainDisplayHeight() - location.y};
    // The order runs from front to back, so the first hit is the window on top. 0 means none.
    for (uint32_t id : world_.zOrder)
        if (const auto* w = findWindow(id); w && isOnScreen(*w) && w->frame.contains(p)) return id;
    return 0;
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

uint64_t SimDesktop::windowEntriesBuilt() const {
    std::lock_guard lock(mutex_);
    return entriesBuilt_;
}

std::vector<std::pair<std::string, std::string>> SimDesktop::openedURLs() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

// ---- Notifications --------------------------------------------------------------------------

void SimDesktop::worldChanged() {
    // Many changes before the loop's next turn make one notice. The flag is guarded by mutex_,
    // which the caller must hold.
    if (worldChangePosted_) return;
    worldChangePosted_ = true;
    loop_.post([this, alive = life_.weak()] {
        if (!alive.get()) return;
        {
            std::lock_guard lock(mutex_);
            // Cleared before the notice goes out, so a change made by a listener gets a notice of
            // its own.
            worldChangePosted_ = false;
        }
        center_.post(worldDidChange, this);
    });
}

void SimDesktop::notify(const char* name, std::optional<RunningApp> app) {
    std::lock_guard lock(mutex_);
    worldChanged();
    const void* sender = workspace_.get();
    if (std::string(name) == Screens::didChangeScreenParameters) sender = screens_.get();
    const int32_t pid = app ? app->pid : 0;
    // A repeat of the same notice for the same app replaces the waiting one and moves to the end,
    // with the newer state. Hide, activate, hide for one app becomes activate, hide. Notices
    // without an app compare as pid 0.
    std::erase_if(pending_, [&](const PendingEvent& e) {
        return e.sender == sender && e.name == name && (e.app ? e.app->pid : 0) == pid;
    });
    pending_.push_back(PendingEvent{{}, {}, name, sender, std::move(app)});
    if (deliveryPosted_) return;
    deliveryPosted_ = true;
    loop_.post([this, alive = life_.weak()] {
        if (alive.get()) deliverPending();
    });
}

void SimDesktop::deliverPending() {
    std::vector<PendingEvent> events;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole list lets listeners run without the lock. What they queue meanwhile
        // goes into a fresh list and a turn of its own.
        events.swap(pending_);
        deliveryPosted_ = false;
    }
    const auto alive = life_.weak();
    for (auto& e : events) {
        // Checked before each event because a listener may destroy the desktop; the list is local
        // and outlives it.
        if (!alive.get()) return;
        if (e.sender) {
            if (e.app)
                center_.post(e.name.c_str(), e.sender, *e.app);
            else
                center_.post(e.name.c_str(), e.sender);
        } else if (auto o = e.observer.lock(); o && o->isScheduled()) {
            // An observer whose source left the run loop before the turn comes hears nothing.
            o->deliver(e.subject, e.name);
        }
    }
}

void SimDesktop::postSystemEvent(const char* name) {
    const auto alive = life_.weak();
    // Only the pointer is captured, so the name must last until that turn, as a constant does.
    // Unlike in notify(), repeats are not merged.
    loop_.post([this, alive, name] {
        if (alive.get()) center_.post(name, this);
    });
}

std::vector<std::vector<std::string>> SimDesktop::revealedPaths() const {
    std::lock_guard lock(mutex_);
    return revealed_;
}

void SimDesktop::wake() {
    // Goes through the queue, so several wakes before delivery reach listeners as one.
    notify(Workspace::didWake);
}

// TZ belongs to the whole process, so simLocalDay() follows it too. tzset() is called because
// localtime_r() need not read the variable again by itself.
void SimDesktop::changeTimeZone(const std::string& zone) {
    ::setenv("TZ", zone.c_str(), 1);
    ::tzset();
    postSystemEvent(SystemEvent::timeZoneChanged);
}

bool SimDesktop::setDockPreferences(const DockPreferences& preferences) {
    // Only a new orientation or autohide value sets this. Magnification alone sends just the
    // Dock's own message.
    bool framesChanged = false;
    {
        std::lock_guard lock(mutex_);
        SimDock& dock = world_.dock;
        if (!dock.present) return false;
        if (preferences.orientation && *preferences.orientation != dock.orientation) {
            dock.orientation = *preferences.orientation;
            framesChanged = true;
        }
        if (preferences.autohide && *preferences.autohide != dock.autohide) {
            dock.autohide = *preferences.autohide;
            framesChanged = true;
        }
        if (preferences.magnification) dock.magnification = *preferences.magnification;
    }
    if (framesChanged) notify(Screens::didChangeScreenParameters);
    const auto alive = life_.weak();
    // Sent even if every value stayed the same, and after the world was updated, so a listener
    // that reads foreignDefaults() finds the new values.
    loop_.post([this, alive] {
        if (alive.get()) distributed_.post(dockPreferencesChanged, nullptr);
    });
    return true;
}

void SimDesktop::setUnopenableEndings(std::vector<std::string> endings) {
    std::lock_guard lock(mutex_);
    // Replaces the earlier list rather than adding to it.
    world_.unopenableEndings = std::move(endings);
}

void SimDesktop::setFileManagerAnswers(bool answers) {
    std::lock_guard lock(mutex_);
    world_.fileManagerAnswers = answers;
}

} // namespace Platform::Sim
