// How the simulated world answers the facilities: screens, the window server and the workspace.
#include "Platform/Sim/SimDesktop.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "Platform/Sim/SimFacilities.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Platform/Support/OwnAppIcon.h"

namespace Platform::Sim {

namespace {
/// "mailto" of "mailto:a@b"; "file" for a plain path.
std::string urlSchemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (url.empty() || url.front() == '/' || colon == std::string::npos || colon == 0) return "file";
    return url.substr(0, colon);
}
} // namespace

// ---- Screens and the window server ----------------------------------------------------------

std::vector<ScreenInfo> SimDesktop::screenInfos() const {
    // Takes no lock itself: it reads world_ directly, so the caller has to hold mutex_, as
    // ScreensView::screens does.
    std::vector<ScreenInfo> out;
    if (world_.displays.empty()) return out;
    // Every display is flipped against the height of the first one, not its own, so all frames
    // share one coordinate system.
    const double primaryHeight = world_.displays.front().bounds.height;
    for (const auto& d : world_.displays) {
        // A display without a screen is left out here, yet it still counts as the first display
        // for the height above.
        if (!d.hasScreen) continue;
        ScreenInfo s;
        s.displayID = d.id;
        s.name = d.name;
        s.scale = d.scale;
        s.frame = Screens::flipped(d.bounds, primaryHeight);
        Rect v = s.frame;
        // In the flipped frame y grows upwards, so the menu bar at the top only shortens the
        // height, while a Dock at the bottom must also raise y. With a 1440 by 900 frame at the
        // origin, a menu bar of 25 and a bottom Dock of 70, the visible frame starts at y 70 and
        // is 805 high.
        v.height -= d.menuBarHeight;
        // An auto-hiding Dock slides in over the windows and reserves nothing.
        if (world_.dock.present && !world_.dock.autohide && world_.dock.display == d.id) {
            if (world_.dock.orientation == "left") {
                v.x += world_.dock.size;
                v.width -= world_.dock.size;
            } else if (world_.dock.orientation == "right") {
                v.width -= world_.dock.size;
            } else {
                // Any orientation other than "left" or "right" is treated as a Dock at the bottom.
                v.y += world_.dock.size;
                v.height -= world_.dock.size;
            }
        }
        s.visibleFrame = v;
        out.push_back(s);
    }
    return out;
}

// Builds the full entry of one window. What it reads from the window and its app must also go into
// the source that entryRevision compares, or a change would leave the revision as it was and
// windowListUpdate callers would keep an outdated entry.
PlistValue SimDesktop::windowEntry(const SimWindow& w, bool onScreen) const {
    ++entriesBuilt_;
    PlistValue::Dictionary e;
    e[WindowKey::number] = static_cast<int64_t>(w.id);
    e[WindowKey::ownerPID] = static_cast<int64_t>(w.pid);
    // The owner's name is left out, not given as empty, when the process is unknown or has no
    // name.
    if (const SimApp* app = findApp(w.pid); app && app->name) e[WindowKey::ownerName] = *app->name;
    // Titles of other apps' windows are given only to a process that may record the screen.
    if (w.title && (world_.screenRecordingGranted || w.pid == world_.ownPID)) e[WindowKey::name] = *w.title;
    e[WindowKey::bounds] = WindowServer::boundsValue(w.frame);
    e[WindowKey::layer] = w.layer;
    e[WindowKey::alpha] = w.alpha;
    e[WindowKey::isOnScreen] = onScreen;
    // Overrides come last so that they win over the values above. An absent value removes the key,
    // which lets a world present entries with missing fields; any other value replaces the key or
    // adds a new one.
    for (const auto& [key, value] : w.entryOverrides) {
        if (value.isAbsent())
            e.erase(key);
        else
            e[key] = value;
    }
    return e;
}

// Gives a number that stays the same as long as the window's entry would stay the same. It gathers
// the inputs of windowEntry and compares them with those remembered for this id, which is cheaper
// than building the entry. The id itself is the key of the memo and so needs no place in the
// source.
uint64_t SimDesktop::entryRevision(const SimWindow& w, bool onScreen) const {
    EntrySource source;
    source.pid = w.pid;
    if (const SimApp* app = findApp(w.pid)) source.ownerName = app->name;
    // The same condition as in windowEntry: when the recording grant changes, the titles of other
    // apps' windows appear or vanish in the source, and those windows get new revisions.
    if (world_.screenRecordingGranted || w.pid == world_.ownPID) source.title = w.title;
    source.frame = w.frame;
    source.layer = w.layer;
    source.alpha = w.alpha;
    source.onScreen = onScreen;
    source.overrides = w.entryOverrides;
    // Memos of windows long gone are dropped now and then, so the table follows the world's size.
    if (entryMemos_.size() > 2 * world_.windows.size() + 64)
        std::erase_if(entryMemos_, [&](const auto& kv) { return !findWindow(kv.first); });
    // The purge runs before this insert, so it cannot remove the memo about to be used. With 10
    // windows it starts once the table holds more than 84 memos. An id that was dropped and comes
    // back is treated as new.
    auto [memo, added] = entryMemos_.try_emplace(w.id);
    // A new memo holds a default source that might equal that of a bare window, so the added flag
    // forces a revision in that case. The counter is shared by all windows and only goes up here,
    // so no two changes get the same number.
    if (added || !(memo->second.source == source)) {
        memo->second.source = std::move(source);
        memo->second.revision = ++lastRevision_;
    }
    return memo->second.revision;
}

PlistValue SimDesktop::spaceDictionary(const SimSpace& s) const {
    return PlistValue::Dictionary{{SpacesKey::managedSpaceID, s.id},
                                  {SpacesKey::id64, s.id},
                                  {SpacesKey::type, s.type},
                                  {SpacesKey::uuid, s.uuid}};
}

// Works in the unflipped coordinates of the display bounds, where y grows downwards: the bottom
// edge is maxY. Callers get a frame even if the Dock is absent or hides itself, as neither is
// checked here.
Rect SimDesktop::dockListFrame() const {
    const SimDock& dock = world_.dock;
    const SimDisplay* d = findDisplay(dock.display);
    // A Dock on an unknown display falls back to the first one; only a world without displays
    // gives an empty rectangle.
    if (!d && !world_.displays.empty()) d = &world_.displays.front();
    if (!d) return Rect{};
    // An empty Dock still counts as one tile long. Five items of size 64 make 320, so on a 1440 by
    // 900 display at the origin a bottom Dock gets x 560, y 836, width 320 and height 64.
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

// The pointers returned point into world_.windows, so they hold only while the caller keeps mutex_
// locked and leaves that list alone. An id in zOrder without a window is skipped, and a window
// missing from zOrder is not listed at all.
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
    // The sort has to be stable, or windows of one layer would lose their stacking order. With A
    // on layer 0, B on layer 25 and C on layer 0, in that order, the result is B, A, C.
    std::stable_sort(ordered.begin(), ordered.end(), [](auto a, auto b) { return a->layer > b->layer; });
    std::vector<std::pair<const SimWindow*, bool>> out;
    out.reserve(ordered.size());
    for (const SimWindow* w : ordered) {
        const bool onScreen = isOnScreen(*w);
        if ((options & WindowListOption::onScreenOnly) && !onScreen) continue;
        // Layer -1 stays in the list; -2 and everything below it is taken as part of the desktop.
        if ((options & WindowListOption::excludeDesktopElements) && w->layer < -1) continue;
        out.emplace_back(w, onScreen);
    }
    return out;
}

PlistValue SimDesktop::WindowServerView::windowList(uint32_t options) const {
    std::lock_guard lock(desk_.mutex_);
    // An unavailable list is an absent value, which callers can tell from the empty array of a
    // desktop without windows.
    if (!desk_.world_.windowListAvailable) return {};
    PlistValue::Array list;
    const auto listed = desk_.listedWindows(options);
    list.reserve(listed.size());
    for (const auto& [w, onScreen] : listed)
        list.push_back(desk_.windowEntry(*w, onScreen));
    return list;
}

// Stamps every listed window in front-to-back order but builds full entries only for stamps the
// caller does not know. The callback runs with mutex_ held, so it should be quick and must not
// wait for another thread that needs this desktop.
std::optional<WindowListUpdate>
SimDesktop::WindowServerView::windowListUpdate(uint32_t options,
                                               const std::function<bool(const WindowStamp&)>& known) const {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.world_.windowListAvailable) return std::nullopt;
    WindowListUpdate update;
    const auto listed = desk_.listedWindows(options);
    update.windows.reserve(listed.size());
    for (const auto& [w, onScreen] : listed) {
        const WindowStamp stamp{w->id, desk_.entryRevision(*w, onScreen)};
        // The size is read before the stamp is pushed, so it is the index this window is about to
        // take in update.windows. If only the third window is unknown, the single entry carries
        // index 2.
        if (!known(stamp))
            update.entries.emplace_back(update.windows.size(), desk_.windowEntry(*w, onScreen));
        update.windows.push_back(stamp);
    }
    return update;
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
        // The short way: the fields come straight from the window and no entry is built, so
        // entriesBuilt_ does not move. They have to match what signatureOf reads from an entry
        // without overrides.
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

// The first display is the main one, the same one screenInfos flips against. 0 stands for no
// display.
uint32_t SimDesktop::WindowServerView::mainDisplay() const {
    std::lock_guard lock(desk_.mutex_);
    return desk_.world_.displays.empty() ? 0 : desk_.world_.displays.front().id;
}

std::optional<std::string> SimDesktop::WindowServerView::displayUUID(uint32_t displayID) const {
    std::lock_guard lock(desk_.mutex_);
    const SimDisplay* d = desk_.findDisplay(displayID);
    // An unknown display and one with an empty UUID give the same answer.
    if (!d || d->uuid.empty()) return std::nullopt;
    return d->uuid;
}

PlistValue SimDesktop::WindowServerView::managedDisplaySpaces() const {
    std::lock_guard lock(desk_.mutex_);
    if (!desk_.world_.spacesAvailable) return {};
    // The override replaces the whole answer, but only while spaces are available, since that
    // check comes first.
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
        // If currentSpace matches none of the display's spaces, the key is left out instead of
        // holding an absent value.
        if (!current.isAbsent()) entry.emplace(SpacesKey::currentSpace, std::move(current));
        list.emplace_back(std::move(entry));
    }
    return list;
}

// Collects the spaces of all given windows, each id once and in the order first met. Unknown
// window ids are skipped without an error.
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
            // Space 0 means that the window is on every space of every display. For a window on
            // space 4 followed by one on 0, with spaces 3, 4 and 5, the result is 4, 3, 5.
            for (const auto& d : desk_.world_.displays)
                for (const auto& s : d.spaces)
                    add(s.id);
        }
    }
    PlistValue::Array ids;
    // Only a zero mask makes a difference, giving an empty array; all other masks give the same
    // list.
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
    {
        std::lock_guard lock(desk_.mutex_);
        ++desk_.screenRecordingPrompts_;
    }
    // Returns the grant as it stands now, so the first request normally answers false until the
    // world grants it.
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
    // If frontmost names a process that is not in the world, there is no frontmost application.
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
        // The delay is copied out because the app pointer must not be used once the lock is
        // released.
        delay = app->activationDelay;
    }
    if (delay <= 0) return desk_.activateApp(pid);
    // A slow app: asked now, in front later (unless it quit meanwhile).
    desk_.loop_.postAfter(delay, [alive = desk_.life_.weak(), pid] {
        // The desktop may be gone when the timer fires, so it is reached through the weak handle
        // and not through desk_. The true returned below means only that the request was taken;
        // the later result of activateApp is not reported.
        if (auto* desk = alive.get()) desk->activateApp(pid);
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

// Unlike terminate, this does not look at refusesToQuit, so an app that declines a normal quit is
// still passed to quitApp.
bool SimDesktop::WorkspaceView::forceTerminate(int32_t pid) {
    return desk_.quitApp(pid);
}

// Brings a running app with this path to the front, or else launches it from the installed list.
// The world changes before this returns; only the completion comes later, through the loop, with
// either a pid or an error text.
void SimDesktop::WorkspaceView::launchApplication(const std::string& appPath, LaunchCompletion completion) {
    std::optional<int32_t> pid;
    std::string error;
    {
        std::lock_guard lock(desk_.mutex_);
        for (const auto& a : desk_.world_.apps)
            if (a.bundlePath == appPath) pid = a.pid;
        if (pid) {
            // Calls activateApp directly, so the app's activationDelay plays no part here, unlike
            // in activate.
            desk_.activateApp(*pid);
        } else {
            auto it = std::find_if(desk_.world_.installed.begin(), desk_.world_.installed.end(),
                                   [&](const SimInstalledApp& i) { return i.app.bundlePath == appPath; });
            if (it == desk_.world_.installed.end()) {
                error = "The application \"" + appPath + "\" could not be found.";
            } else {
                // Works on a copy, so the app and its windows stay valid whatever launchApp does
                // to the world's lists.
                const SimInstalledApp installed = *it;
                pid = desk_.launchApp(installed.app, installed.windows);
            }
        }
    }
    if (!completion) return;
    // The completion is posted, not called here, so it never runs inside this call or under the
    // lock. It is dropped if the desktop is gone by then.
    desk_.loop_.post([alive = desk_.life_.weak(), completion, pid, error] {
        if (alive.get()) completion(pid, error);
    });
}

// The URLs are taken all together or not at all: one without a handler refuses the whole batch,
// and nothing is recorded. If several fail, the message names the last one. With an explicit
// appPath neither handlers nor endings are checked.
void SimDesktop::WorkspaceView::open(const std::vector<std::string>& urls,
                                     const std::optional<std::string>& appPath, OpenCompletion completion) {
    std::string unhandled;
    {
        std::lock_guard lock(desk_.mutex_);
        for (const auto& u : urls) {
            // hasHandler locks mutex_ again on the same thread, so the mutex has to be a recursive
            // one.
            if (!appPath && !hasHandler(urlSchemeOf(u))) unhandled = u;
            for (const auto& ending : desk_.world_.unopenableEndings)
                if (!appPath && u.size() >= ending.size() && u.ends_with(ending)) unhandled = u;
        }
        if (unhandled.empty())
            for (const auto& u : urls)
                desk_.opened_.emplace_back(u, appPath.value_or(""));
    }
    if (!unhandled.empty()) {
        if (!completion) return;
        const auto alive = desk_.life_.weak();
        desk_.loop_.post([alive, completion, unhandled] {
            if (alive.get())
                completion(false, "There is no application set to open the URL " + unhandled + ".");
        });
        return;
    }
    if (appPath) {
        // launchApplication posts this callback itself, so it needs no second post. Opening counts
        // as successful when a pid came back. The URLs are already in opened_ at this point,
        // whatever the launch brings.
        launchApplication(*appPath, [completion](std::optional<int32_t> pid, const std::string& error) {
            if (completion) completion(pid.has_value(), error);
        });
        return;
    }
    if (!completion) return;
    desk_.loop_.post([alive = desk_.life_.weak(), completion] {
        if (alive.get()) completion(true, "");
    });
}

bool SimDesktop::WorkspaceView::hasHandler(const std::string& scheme) const {
    // Files can always be opened, whatever urlHandlers holds, so plain paths pass the check in
    // open.
    if (scheme == "file") return true;
    std::lock_guard lock(desk_.mutex_);
    const auto& h = desk_.world_.urlHandlers;
    return std::find(h.begin(), h.end(), scheme) != h.end();
}

bool SimDesktop::WorkspaceView::revealInFileManager(const std::vector<std::string>& paths) {
    std::lock_guard lock(desk_.mutex_);
    if (paths.empty()) return false;
    if (!desk_.world_.fileManagerAnswers) {
        // As a desktop does without one: the folder that holds the first item opens.
        const auto slash = paths.front().find_last_of('/');
        // Only the first path counts here. "/a/b.txt" opens "/a", and "/b.txt" opens "/", where
        // cutting at the slash would leave an empty string.
        desk_.opened_.emplace_back(slash == 0 ? "/" : paths.front().substr(0, slash), "");
        return true;
    }
    desk_.revealed_.push_back(paths);
    return true;
}

std::optional<std::string> SimDesktop::WorkspaceView::appPath(const std::string& bundleID) const {
    std::lock_guard lock(desk_.mutex_);
    // Running apps are searched before installed ones, and an app without a bundle path is passed
    // over so that a later match can answer.
    for (const auto& a : desk_.world_.apps)
        if (a.bundleID == bundleID && a.bundlePath) return a.bundlePath;
    for (const auto& i : desk_.world_.installed)
        if (i.app.bundleID == bundleID && i.app.bundlePath) return i.app.bundlePath;
    return std::nullopt;
}

ImageRef SimDesktop::WorkspaceView::appIcon(int32_t pid) const {
    std::optional<std::string> path;
    {
        std::lock_guard lock(desk_.mutex_);
        const SimApp* app = desk_.findApp(pid);
        if (!app) return nullptr;
        path = app->bundlePath;
    }
    // The path was copied so that the icon is fetched after the lock is released. Without a bundle
    // path there is no icon, the same answer as for an unknown process.
    return path ? desk_.appBundles_->fileIcon(*path) : nullptr;
}

ImageRef SimDesktop::WorkspaceView::ownAppIcon() const {
    // One picture for the process, so callers can tell it is the same image: the app's own icon, a
    // plain tile only when the toolkit cannot draw it.
    static const ImageRef icon = [] {
        // Runs once, on the first call, and the result is kept for the rest of the process, shared
        // by all simulated desktops.
        if (auto drawn = Platform::ownAppIcon(128, 64)) return drawn;
        return Image::filled(128, 128, {64, 64}, 0xff2f6fd0);
    }();
    return icon;
}

ActivationPolicy SimDesktop::WorkspaceView::ownActivationPolicy() const {
    std::lock_guard lock(desk_.mutex_);
    const SimApp* self = desk_.findApp(desk_.world_.ownPID);
    // Accessory is also the answer when the own process is not among the world's apps. Setting a
    // policy has no effect in that case.
    return self ? self->policy : ActivationPolicy::accessory;
}

void SimDesktop::WorkspaceView::setOwnActivationPolicy(ActivationPolicy policy) {
    std::lock_guard lock(desk_.mutex_);
    if (SimApp* self = desk_.findApp(desk_.world_.ownPID)) self->policy = policy;
}

NotificationCenter& SimDesktop::WorkspaceView::notificationCenter() {
    return desk_.center_;
}

bool SimDesktop::openSettingsPane(SettingsPane pane) {
    std::lock_guard lock(mutex_);
    // The request is recorded even when panes are set not to open; the return value alone tells
    // whether it opened.
    settingsPanes_.push_back(pane);
    return settingsPanesOpen_;
}

void SimDesktop::setSettingsPanesOpen(bool open) {
    std::lock_guard lock(mutex_);
    settingsPanesOpen_ = open;
}

std::vector<SettingsPane> SimDesktop::openedSettingsPanes() const {
    std::lock_guard lock(mutex_);
    return settingsPanes_;
}

int SimDesktop::screenRecordingPrompts() const {
    // Counts every request, including those made after access was granted.
    std::lock_guard lock(mutex_);
    return screenRecordingPrompts_;
}

} // namespace Platform::Sim
