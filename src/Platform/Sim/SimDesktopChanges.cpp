// What the simulated world does when it is changed: apps, windows, Spaces, displays, permissions.
#include "Platform/Sim/SimDesktop.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "Platform/Doubles/VirtualClock.h"
#include "Platform/Sim/SimFacilities.h"
#include "Platform/Support/MemoryDefaults.h"

namespace Platform::Sim {

// ---- Mutators -------------------------------------------------------------------------------

void SimDesktop::bringToFront(uint32_t id) {
    // Erasing first keeps each id in the order once, and an id that is not there yet is simply
    // added, which is how openWindow enters a new window.
    std::erase(world_.zOrder, id);
    world_.zOrder.insert(world_.zOrder.begin(), id);
    restackByLayer();
}

// Expects the order to be edited already. It marks the world as changed even when the sort moves
// nothing, so callers that go through here need not call worldChanged themselves.
void SimDesktop::restackByLayer() {
    worldChanged();
    // The sort must be stable, or windows of one layer would swap places. With A on layer 0, B on
    // layer 20 and C on layer 0, front to back, the result is B, A, C. An id without a window
    // counts as layer 0.
    std::stable_sort(world_.zOrder.begin(), world_.zOrder.end(), [this](uint32_t a, uint32_t b) {
        const SimWindow* wa = findWindow(a);
        const SimWindow* wb = findWindow(b);
        return (wa ? wa->layer : 0) > (wb ? wb->layer : 0);
    });
}

// Posts the deactivation of the old app before the activation of the new one. A pid of 0 or of no
// running app is stored as well, but then no activation is posted.
void SimDesktop::setFrontmost(int32_t pid) {
    if (world_.frontmost == pid) return;
    if (const SimApp* old = findApp(world_.frontmost)) {
        RunningApp before = runningApp(*old);
        // The snapshot is taken while the old app is still recorded as frontmost, so the flag is
        // cleared by hand.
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
        // Only ordinary windows count: one on another layer, such as a floating panel, does not
        // make its app the frontmost one.
        if (!w || !isOnScreen(*w) || w->layer != 0) continue;
        const SimApp* app = findApp(w->pid);
        // The current frontmost app is passed over, so a caller that wants it replaced need not
        // clear `frontmost` first.
        if (app && app->policy == ActivationPolicy::regular && app->pid != world_.frontmost) {
            setFrontmost(app->pid);
            return;
        }
    }
    // With no candidate nobody is frontmost. The old app, if it still runs, is told that it was
    // deactivated, and no activation follows.
    setFrontmost(0);
}

// Announces the launch first, then opens the windows, then activates the app. The calls to
// openWindow take the same mutex again, which works because it is recursive.
int32_t SimDesktop::launchApp(SimApp app, std::vector<SimWindow> windows) {
    std::lock_guard lock(mutex_);
    // A pid that is already in use is replaced like a 0, so callers must use the returned pid and
    // not the one they passed in.
    if (app.pid == 0 || findApp(app.pid)) app.pid = nextPid();
    app.launchDate = clock_.now();
    if (app.bundlePath) appBundles_->addAppIcon(*app.bundlePath, app.name.value_or(""));
    world_.apps.push_back(app);
    notify(Workspace::didLaunchApplication, runningApp(app));
    // Each window opens in front of the one before it, so A, B, C on one layer end up as C, B, A.
    // Whatever owner a window named is overwritten with this app.
    for (auto& w : windows) {
        w.pid = app.pid;
        openWindow(w);
    }
    // An app of another activation policy starts without taking the front from the present app.
    if (app.policy == ActivationPolicy::regular) setFrontmost(app.pid);
    return app.pid;
}

// Takes the app out of the world in a fixed order: its windows close while it is still listed,
// then it leaves the list, then a successor is chosen and the termination is posted. It has no
// guard for our own process; quitApp has that.
void SimDesktop::removeApp(int32_t pid) {
    const SimApp* app = findApp(pid);
    if (!app) return;
    // The termination notice is posted after the app has left the list, so what it says has to be
    // copied now.
    RunningApp gone = runningApp(*app);
    gone.isTerminated = true;
    gone.isActive = false;
    // The ids are gathered first because closeWindow erases from `world_.windows`, which must not
    // happen while that vector is being walked.
    std::vector<uint32_t> ids;
    for (const auto& w : world_.windows)
        if (w.pid == pid) ids.push_back(w.id);
    for (uint32_t id : ids)
        closeWindow(id);
    const bool wasFront = world_.frontmost == pid;
    std::erase_if(world_.apps, [pid](const SimApp& a) { return a.pid == pid; });
    std::erase_if(timeouts_, [pid](const auto& e) { return e.first.pid == pid; });
    if (wasFront) {
        // Cleared before a successor is picked, since the app is already gone. If none is found,
        // setFrontmost(0) then sees no change and posts nothing.
        world_.frontmost = 0;
        pickNewFrontmost();
    }
    notify(Workspace::didTerminateApplication, gone);
    // Exit watchers hear of it on the main loop; a handle released or cancelled by then stays silent.
    const auto alive = life_.weak();
    for (const auto& [watched, weak] : exitWatches_) {
        if (watched != pid) continue;
        // Only weak references travel with the posted call, so it neither keeps a handle alive nor
        // touches the desktop after its end.
        loop_.post([alive, weak = weak] {
            if (!alive.get()) return;
            if (auto handle = weak.lock()) handle->fire();
        });
    }
    // The watches of this pid have done their work. Expired ones for other pids are swept out on
    // the same occasion.
    std::erase_if(exitWatches_, [pid](const auto& w) { return w.first == pid || w.second.expired(); });
}

bool SimDesktop::quitApp(int32_t pid) {
    std::lock_guard lock(mutex_);
    if (!findApp(pid) || pid == world_.ownPID) return false;
    // Only `present` is cleared. The Dock's pid stays recorded, and relaunchDock tests that pid,
    // so a Dock that has quit can still be started again.
    if (world_.dock.present && pid == world_.dock.pid) world_.dock.present = false;
    removeApp(pid);
    return true;
}

int32_t SimDesktop::startProcess(int32_t pid) {
    std::lock_guard lock(mutex_);
    if (!findApp(pid) || pid == world_.ownPID) return 0;
    const int32_t process = nextPid();
    SimApp& app = *findApp(pid);
    // An empty list stands for the app's one process under its own pid. The first extra process
    // spells that out: app 500 gaining 501 goes from an empty list to 500, 501.
    if (app.processes.empty()) app.processes.push_back(app.pid);
    app.processes.push_back(process);
    return process;
}

// An app keeps its pid even when the process with that number ends. With processes 500 and 501,
// ending 500 leaves app 500 running on 501 alone; ending 501 after that quits app 500.
bool SimDesktop::endProcess(int32_t process) {
    std::lock_guard lock(mutex_);
    for (auto& app : world_.apps) {
        const std::vector<int32_t> live =
            app.processes.empty() ? std::vector<int32_t>{app.pid} : app.processes;
        if (std::find(live.begin(), live.end(), process) == live.end()) continue;
        // quitApp erases from the vector this loop walks, so the function has to return at once.
        // For our own process quitApp refuses and the answer is false.
        if (live.size() == 1) return quitApp(app.pid);
        std::erase(app.processes, process);
        // The process the app began with shows the windows that name no other.
        const int32_t pid = app.pid;
        std::vector<uint32_t> ids;
        for (const auto& w : world_.windows)
            if (w.pid == pid && (w.process == process || (w.process == 0 && process == pid)))
                ids.push_back(w.id);
        for (uint32_t id : ids)
            closeWindow(id);
        return true;
    }
    return false;
}

uint32_t SimDesktop::openWindow(SimWindow window) {
    std::lock_guard lock(mutex_);
    if (!findApp(window.pid)) return 0;
    if (window.id == 0 || findWindow(window.id)) window.id = nextWindowID();
    // A Space that no display has is turned into 0, which puts the window on every Space.
    if (window.space != 0 && !displayOfSpace(window.space)) window.space = 0;
    world_.windows.push_back(window);
    bringToFront(window.id);
    // Emitted on the owner's element with window id 0 and with the window as subject, because
    // nobody can have registered on a window that did not exist until now.
    emitAX(AXElement{window.pid, 0}, windowElement(window), AXName::windowCreated);
    return window.id;
}

bool SimDesktop::closeWindow(uint32_t id) {
    std::lock_guard lock(mutex_);
    SimWindow* w = findWindow(id);
    if (!w) return false;
    // The element and the Space are copied before the erase below, after which `w` no longer
    // points to this window.
    const AXElement element = windowElement(*w);
    const int64_t space = w->space;
    std::erase(world_.zOrder, id);
    std::erase_if(world_.windows, [id](const SimWindow& x) { return x.id == id; });
    timeouts_.erase(element);
    // Forgotten with the window, so that a later window given the same id does not inherit an old
    // way back.
    fullScreenOrigins_.erase(id);
    // A full-screen Space lives only as long as its window.
    dropEmptyFullScreenSpace(space);
    emitAX(element, element, AXName::elementDestroyed);
    return true;
}

bool SimDesktop::moveWindow(uint32_t id, const Rect& frame) {
    std::lock_guard lock(mutex_);
    SimWindow* w = findWindow(id);
    if (!w) return false;
    // Compared before the frame is overwritten. Going from (0, 0, 800, 600) to (10, 0, 800, 600)
    // emits only `moved`, a change of both emits both events, and an equal frame emits none yet
    // still returns true.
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

// The window keeps its place in `zOrder` and its app may stay frontmost. A second call changes
// nothing, so `minimizedAt` keeps the time of the first.
void SimDesktop::doMinimize(SimWindow& w) {
    if (w.minimized) return;
    w.minimized = true;
    w.minimizedAt = clock_.uptime();
    emitAX(windowElement(w), windowElement(w), AXName::windowMiniaturized);
}

void SimDesktop::doRestore(SimWindow& w) {
    if (!w.minimized) return;
    w.minimized = false;
    // This reorders ids and never the windows themselves, so the reference `w` stays valid for the
    // event below.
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
    // Only the order changes: a minimized window stays minimized, and the frontmost app stays as
    // it was.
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
    // With A's windows A1, A2 and B's windows B1, B2 ordered B1, A1, B2, A2, activating A gives
    // A1, A2, B1, B2.
    mine.insert(mine.end(), others.begin(), others.end());
    world_.zOrder = std::move(mine);
    // Joining the two lists may have put ordinary windows in front of higher layers, so the layers
    // are sorted again.
    restackByLayer();
    setFrontmost(pid);
    return true;
}

bool SimDesktop::hideApp(int32_t pid) {
    std::lock_guard lock(mutex_);
    SimApp* app = findApp(pid);
    if (!app || app->hidden || pid == world_.ownPID) return false;
    app->hidden = true;
    notify(Workspace::didHideApplication, runningApp(*app));
    // The app is still recorded as frontmost here, and pickNewFrontmost passes it over for that
    // reason.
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
    // Showing the Space that is already shown succeeds without a notification.
    if (d->currentSpace == spaceID) return true;
    d->currentSpace = spaceID;
    notify(Workspace::activeSpaceDidChange);
    return true;
}

// The new Space is not shown and nothing is announced. A caller that wants it on screen follows up
// with switchSpace, as enterFullScreen does.
int64_t SimDesktop::addSpace(uint32_t displayID, int64_t type, std::string uuid) {
    std::lock_guard lock(mutex_);
    if (!findDisplay(displayID)) return 0;
    const int64_t id = nextSpaceID();
    findDisplay(displayID)->spaces.push_back(SimSpace{id, std::move(uuid), type});
    return id;
}

bool SimDesktop::removeSpace(int64_t spaceID) {
    std::lock_guard lock(mutex_);
    for (auto& d : world_.displays) {
        auto it = std::find_if(d.spaces.begin(), d.spaces.end(),
                               [&](const SimSpace& s) { return s.id == spaceID; });
        if (it == d.spaces.end()) continue;
        if (it->type != SpaceType::desktop) return false;
        auto isDesktop = [](const SimSpace& s) { return s.type == SpaceType::desktop; };
        // A reverse iterator made from `it` starts at the Space just before it, so this finds the
        // nearest earlier desktop and skips full-screen Spaces. With desktop 1, full-screen 2 and
        // desktop 3, removing 3 picks 1; removing 1 finds nothing before it and takes 3.
        const auto before = std::find_if(std::make_reverse_iterator(it), d.spaces.rend(), isDesktop);
        const auto after = std::find_if(std::next(it), d.spaces.end(), isDesktop);
        // The heir is kept as an id, since the erase below invalidates the iterators.
        const int64_t heir = before != d.spaces.rend() ? before->id : after != d.spaces.end() ? after->id : 0;
        if (heir == 0) return false;
        d.spaces.erase(it);
        for (auto& w : world_.windows)
            if (w.space == spaceID) w.space = heir;
        if (d.currentSpace == spaceID) d.currentSpace = heir;
        notify(Workspace::activeSpaceDidChange);
        return true;
    }
    return false;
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
    // Recorded before the window's Space and frame are overwritten; exitFullScreen relies on it
    // for the way back.
    fullScreenOrigins_[windowID] = {w->space, w->frame};
    const int64_t space = addSpace(displayID, SpaceType::fullScreen, "FS-" + std::to_string(windowID));
    w = findWindow(windowID);
    w->space = space;
    w->frame = bounds;
    switchSpace(displayID, space);
    return space;
}

// Moves the window out first, then sets the shown Space, then drops the emptied one. The later
// steps depend on that order.
bool SimDesktop::exitFullScreen(uint32_t windowID) {
    std::lock_guard lock(mutex_);
    SimWindow* w = findWindow(windowID);
    const SimDisplay* display = w ? displayOfSpace(w->space) : nullptr;
    if (!display) return false;
    const int64_t fullSpace = w->space;
    auto space = std::find_if(display->spaces.begin(), display->spaces.end(),
                              [&](const SimSpace& s) { return s.id == fullSpace; });
    if (space == display->spaces.end() || space->type != SpaceType::fullScreen) return false;
    const auto recorded = fullScreenOrigins_.find(windowID);
    // Copied out, because the entry is erased on the next line and the values are needed further
    // down.
    const std::optional<FullScreenOrigin> origin =
        recorded != fullScreenOrigins_.end() ? std::optional(recorded->second) : std::nullopt;
    if (origin) fullScreenOrigins_.erase(recorded);
    int64_t firstDesktop = 0;
    for (const auto& s : display->spaces)
        if (s.type == SpaceType::desktop) {
            firstDesktop = s.id;
            break;
        }
    // A window that was on every desktop goes back to every desktop, and the display shows its first
    // one. The desktop it came from may have gone meanwhile (its display was unplugged): then this
    // display's first desktop takes it.
    const bool everywhere = origin && origin->space == 0;
    int64_t back = origin ? origin->space : 0;
    // A recorded Space that has been removed or now belongs to another display fails this test, as
    // does a window without a record.
    if (!everywhere && displayOfSpace(back) != display) back = firstDesktop;
    // Space 0 means every desktop and cannot itself be shown. A window from desktop 2 goes back to
    // 2 and 2 is shown; one from Space 0 goes back to 0 and the first desktop is shown.
    const int64_t shown = everywhere ? firstDesktop : back;
    w->space = back;
    w->frame = origin ? origin->frame : w->frame;
    SimDisplay* home = findDisplay(display->id);
    const bool switches = home->currentSpace != shown;
    // Set before the Space is dropped. Otherwise dropEmptyFullScreenSpace would find the removed
    // Space still shown, switch to the first desktop instead of this one and post a change of its
    // own.
    home->currentSpace = shown;
    dropEmptyFullScreenSpace(fullSpace);
    if (switches) notify(Workspace::activeSpaceDidChange);
    emitAX(windowElement(*findWindow(windowID)), windowElement(*findWindow(windowID)), AXName::resized);
    return true;
}

// Callers must have moved or erased the window first, since any window of another app still on the
// Space keeps it. An ordinary desktop is left alone even when empty.
void SimDesktop::dropEmptyFullScreenSpace(int64_t spaceID) {
    if (spaceID == 0) return;
    // Our own panels shown there (a bar, a pop-up) do not hold the app's full-screen desktop open.
    if (std::any_of(world_.windows.begin(), world_.windows.end(),
                    [&](const SimWindow& w) { return w.space == spaceID && w.pid != world_.ownPID; }))
        return;
    for (auto& d : world_.displays) {
        auto it = std::find_if(d.spaces.begin(), d.spaces.end(),
                               [&](const SimSpace& s) { return s.id == spaceID; });
        if (it == d.spaces.end() || it->type != SpaceType::fullScreen) continue;
        d.spaces.erase(it);
        if (d.currentSpace == spaceID) {
            auto first = std::find_if(d.spaces.begin(), d.spaces.end(),
                                      [](const SimSpace& s) { return s.type == SpaceType::desktop; });
            // Without a desktop the display falls back to its first remaining Space, and to 0 when
            // it has none.
            d.currentSpace =
                first != d.spaces.end() ? first->id : (d.spaces.empty() ? 0 : d.spaces.front().id);
            notify(Workspace::activeSpaceDidChange);
        }
        return;
    }
}

uint32_t SimDesktop::plugDisplay(SimDisplay display) {
    std::lock_guard lock(mutex_);
    if (display.id == 0 || findDisplay(display.id)) {
        uint32_t max = 0;
        for (const auto& d : world_.displays)
            max = std::max(max, d.id);
        // One above the highest id in use: with displays 1 and 4 the new one becomes 5.
        display.id = max + 1;
    }
    if (display.uuid.empty()) display.uuid = "SIM-DISPLAY-" + std::to_string(display.id);
    // Follows the uuid line because it copies that value, which may just have been made up.
    if (display.spacesIdentifier.empty()) display.spacesIdentifier = display.uuid;
    if (display.name.empty()) display.name = "Display " + std::to_string(display.id);
    if (display.spaces.empty()) display.spaces.push_back(SimSpace{nextSpaceID(), "", 0});
    // Needs at least one Space in the list, which the line before guarantees.
    if (display.currentSpace == 0) display.currentSpace = display.spaces.front().id;
    world_.displays.push_back(display);
    notify(Screens::didChangeScreenParameters);
    return display.id;
}

bool SimDesktop::unplugDisplay(uint32_t id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(world_.displays.begin(), world_.displays.end(),
                           [id](const SimDisplay& d) { return d.id == id; });
    // The last display cannot be removed, since the windows would have nowhere to go.
    if (it == world_.displays.end() || world_.displays.size() < 2) return false;
    const SimDisplay gone = *it;
    world_.displays.erase(it);
    // The first display in the list is the main one. Taken after the erase, so when the main
    // display itself is unplugged the next one takes over its role.
    SimDisplay& main = world_.displays.front();
    std::vector<int64_t> goneSpaces;
    for (const auto& s : gone.spaces)
        goneSpaces.push_back(s.id);
    for (auto& w : world_.windows) {
        const bool onGoneSpace = std::find(goneSpaces.begin(), goneSpaces.end(), w.space) != goneSpaces.end();
        // A window on every Space belongs to no display's list, so the position of its centre
        // decides whether it was on the removed one.
        const bool insideGone = w.space == 0 && gone.bounds.contains(Point{w.frame.midX(), w.frame.midY()});
        if (!onGoneSpace && !insideGone) continue;
        // The window keeps its place relative to the display's corner, clamped into the main display.
        Rect f = w.frame;
        // With the gone display at x 1920, a main display at 0 that is 1440 wide and an 800 wide
        // window at x 2720, the offset of 800 is clamped to 640. A window wider than the main
        // display lands at its left edge.
        f.x =
            main.bounds.x + std::clamp(f.x - gone.bounds.x, 0.0, std::max(0.0, main.bounds.width - f.width));
        f.y = main.bounds.y +
              std::clamp(f.y - gone.bounds.y, 0.0, std::max(0.0, main.bounds.height - f.height));
        w.frame = f;
        // A window on every Space only moves; it keeps its 0.
        if (onGoneSpace) w.space = main.currentSpace;
    }
    if (world_.dock.present && world_.dock.display == id) world_.dock.display = main.id;
    notify(Screens::didChangeScreenParameters);
    return true;
}

// Only the flag changes, here and in the similar setters below; no notification is posted.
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

bool SimDesktop::setCaptureBehaviour(int32_t pid, SimCaptureBehaviour behaviour) {
    std::lock_guard lock(mutex_);
    SimApp* app = findApp(pid);
    if (!app) return false;
    app->capture = behaviour;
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
    // An absent value is stored as well, so a key to be removed can be told from a key without an
    // override.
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
        // An unchanged label counts as success but emits no event.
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
    // Copied before removeApp erases the app. If the Dock had already quit there is nothing to
    // copy, and removeApp returns without announcing a termination.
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

// A virtual clock is moved forward at once, so simulated delays cost no real time. With another
// clock the calling thread really sleeps.
void SimDesktop::spendTime(double seconds) {
    if (seconds <= 0) return;
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(&clock_))
        virtualClock->advance(seconds);
    else
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace Platform::Sim

namespace Platform::Sim {

// ---- The pointer ----------------------------------------------------------------------------

void SimDesktop::movePointer(Point location, uint64_t modifiers) {
    pointer().move(location, modifiers);
}

void SimDesktop::pressButton(uint32_t button, uint64_t modifiers) {
    pointer().press(button, modifiers);
}

void SimDesktop::releaseButton(uint32_t button, uint64_t modifiers) {
    pointer().release(button, modifiers);
}

void SimDesktop::setGlobalPointerMonitorAvailable(bool available) {
    pointer().setGlobalMonitorAvailable(available);
}

void SimDesktop::setCompositor(bool running) {
    {
        // The lock covers only the flag and is released before the panels are told, so this
        // function does not hold it during that call. The flag is set by then, and an unchanged
        // value tells them nothing.
        std::lock_guard lock(mutex_);
        if (world_.compositor == running) return;
        world_.compositor = running;
    }
    panelHost().compositingChanged();
}

} // namespace Platform::Sim
