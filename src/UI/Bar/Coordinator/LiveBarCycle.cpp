/*
 * Turns each look at the windows into the user's bars. `apply` drops the minimized windows of quit
 * apps, reads the desktops, updates the memories of hidden and full-screen apps, plans and builds
 * the content, closes bars that are no longer wanted, then updates or creates the active ones. The
 * memories must be updated before planning, because the plan reads their `kept` maps. Between
 * looks, app notifications edit the same memories; hiding, unhiding and changes to the recent apps
 * also force a poll. `watch` sets up these callbacks and `unwatch` releases the app observers.
 */
#include "UI/Bar/Coordinator/LiveBarCycle.h"

#include <algorithm>
#include <any>
#include <functional>
#include <set>
#include <string>

#include "Engine/Rules/BarIconRule.h"
#include "Engine/Rules/BarPlanner.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Engine/Sensing/FullScreenProbe.h"
#include "Engine/Sensing/SpaceInfo.h"
#include "Engine/Sensing/WindowEnumerator.h"
#include "Platform/Desktop.h"
#include "Platform/NotificationCenter.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/PopUps/PreviewPanel.h"

namespace {

// Folds `v` into the running hash `h`. The order of the values matters, and a zero still changes
// the hash: h = 0 and v = 0 give 0x9e3779b97f4a7c15.
void updateCycleMix(uint64_t& h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

/// The snapshot without the minimized windows of processes that no longer run; none when it has none.
std::optional<WindowSnapshot> withoutQuitMinimized(BarController& c, const WindowSnapshot& snapshot) {
    // The minimized-window finder forgets a quit app's windows only at its next full scan; the bars
    // must not show them until then.
    auto& workspace = c.services().desktop->workspace();
    // Remembers each answer for this call, so an app with many minimized windows is looked up once
    // and both passes below agree. With windows of 10, 10 and 20 where 20 has quit, there are two
    // lookups and the copy keeps the two windows of 10.
    std::unordered_map<int32_t, bool> running;
    auto isRunning = [&](int32_t pid) {
        auto it = running.find(pid);
        if (it == running.end()) {
            const auto app = workspace.runningApplication(pid);
            it = running.emplace(pid, app && !app->isTerminated).first;
        }
        return it->second;
    };
    bool stale = false;
    for (const auto& m : snapshot.minimizedWindows)
        stale = stale || !isRunning(m.ownerPID);
    if (!stale) return std::nullopt;
    WindowSnapshot result = snapshot;
    std::erase_if(result.minimizedWindows,
                  [&](const MinimizedWindowInfo& m) { return !isRunning(m.ownerPID); });
    return result;
}

} // namespace

LiveBarCycle::LiveBarCycle(BarController& c) : c_(c) {}

LiveBarCycle::~LiveBarCycle() = default;

void LiveBarCycle::watch(const WindowEnumerator& windows) {
    const WindowEnumerator* e = &windows;
    // These hooks hold the enumerator by plain pointer, so it must outlive the monitor's use of
    // them.
    c_.monitor().quickSignature = [e] { return e->quickSignature(); };
    c_.monitor().lookSignature = [e] { return e->lastLookSignature(); };
    // Hands the window list of a finished look back to the enumerator by move; the look's own list
    // must not be read afterwards.
    c_.monitor().lookDone = [e](WindowSnapshot&& done) { e->reuse(std::move(done.windows)); };
    observeApps();
    const auto weak = life_.weak();
    c_.recentStore().onChange = [weak] {
        if (auto* self = weak.get()) self->c_.forcePoll();
    };
    c_.placement().makeDockLocator();
}

// Empties the observer slots as well as ending the observation, so a later `observeApps`, which
// fills only empty slots, can register again.
void LiveBarCycle::unwatch() {
    terminateObserver_.reset();
    launchObserver_.reset();
    hideObservers_.clear();
    c_.recentStore().stopObserving();
}

void LiveBarCycle::apply(const WindowSnapshot& given, bool screensChanged) {
    // Copied only when a quit app's minimized windows must go: most cycles use the look as given.
    const auto filtered = withoutQuitMinimized(c_, given);
    const WindowSnapshot& snapshot = filtered ? *filtered : given;
    beginCycle(snapshot);
    const auto wanted =
        BarPlanner::displaysNeedingBars(snapshot.displays, c_.preferences().showBarOnDockDisplay());
    const auto desktops = cycleDesktops(snapshot);
    updateHiddenMemory(snapshot, wanted, desktops);
    // Reads both `kept` maps, so it has to follow `updateHiddenMemory`; planned earlier, it would
    // use the memory of the previous look.
    const auto plans =
        BarCyclePlan::plan(wanted, desktops, snapshot, fullScreenMemory_.kept, hiddenMemory_.kept);
    const auto contents = buildContents(plans);
    // Closing comes before writing, so `writeDisplay` reconciles only the bars that remain.
    c_.bars().closeDisplaysNotIn(wanted);
    c_.bars().closeGoneDesktops(desktops);
    for (const auto& content : contents)
        writeDisplay(content, snapshot, screensChanged);
    endCycle(snapshot);
}

void LiveBarCycle::beginCycle(const WindowSnapshot& snapshot) {
    c_.content().syncIconRendering();
    c_.content().pruneThumbnails(snapshot);
    c_.syncGlass();
}

std::unordered_map<uint32_t, DisplayDesktops> LiveBarCycle::cycleDesktops(const WindowSnapshot& snapshot) {
    std::vector<uint32_t> all;
    // All displays are asked about, not just those that get a bar, so the pinned keys are migrated
    // for the others too.
    for (const auto& d : snapshot.displays)
        all.push_back(d.displayID);
    const auto desktops = SpaceInfo::desktops(c_.services().desktop->windowServer(), all);
    // An absent flag reads as false, so the migration is asked for until the store has recorded
    // it.
    if (!Preferences::readBool(*c_.pinnedStore().defaults(), PinnedAppsStore::migratedKey, false)) {
        std::vector<BarKey> keys;
        for (const auto& [id, d] : desktops)
            for (auto& k : d.normalKeys())
                keys.push_back(std::move(k));
        c_.pinnedStore().migrateIfNeeded(keys);
    }
    // Old number keys are looked for in every cycle, independent of the migration flag above.
    std::vector<DisplayDesktops::OldNumberKey> oldKeys;
    for (const auto& [id, d] : desktops)
        for (auto& p : d.oldNumberKeys())
            oldKeys.push_back(std::move(p));
    if (!oldKeys.empty()) c_.pinnedStore().adoptOldNumberKeys(oldKeys);
    return desktops;
}

// Brings both memories up to date with this look. First it notes which bars each app has windows
// on, then it tells the hidden-apps memory about every app seen now or remembered, and last it
// checks whether apps the full-screen memory reports as lost are in full screen.
void LiveBarCycle::updateHiddenMemory(const WindowSnapshot& snapshot, const std::vector<uint32_t>& wanted,
                                      const std::unordered_map<uint32_t, DisplayDesktops>& desktops) {
    // Minimized windows count here but not in `visible`. An app with an open window on bar A and
    // only a minimized one on bar B has {A, B} here, and is visible because of A.
    FullScreenMemory::BarsByPID barsNow;
    std::vector<int32_t> visible; // apps with a window on screen on a wanted display, ascending
    for (const uint32_t id : wanted) {
        const auto key = BarCyclePlan::keyOf(id, desktops);
        // A display without a key has no bar to remember, so its windows count for neither list.
        if (!key) continue;
        // One entry per app, not per window: an app with many windows is looked at once.
        for (int32_t pid :
             BarIconRule::eachOnce(BarIconRule::windowPIDs(snapshot.windows, snapshot.minimizedWindows, id)))
            barsNow[pid].insert(*key);
        std::vector<int32_t> visibleHere;
        for (const auto& w : snapshot.windows)
            if (w.displayID == id) visibleHere.push_back(w.ownerPID);
        visibleHere = BarIconRule::eachOnce(std::move(visibleHere));
        visible.insert(visible.end(), visibleHere.begin(), visibleHere.end());
    }
    // Sorted for the binary search below. An app visible on two displays is in the list twice,
    // which doesn't disturb the search.
    std::sort(visible.begin(), visible.end());
    // Remembered apps are included because one without any window now would otherwise not be
    // updated. The pids are collected first, since the loop below erases from the maps they come
    // from.
    std::set<int32_t> pids;
    for (const auto& [pid, _] : barsNow)
        pids.insert(pid);
    for (const auto& [pid, _] : hiddenMemory_.seen)
        pids.insert(pid);
    for (const auto& [pid, _] : hiddenMemory_.kept)
        pids.insert(pid);
    pids.erase(c_.ownPID());
    auto& workspace = c_.services().desktop->workspace();
    for (const int32_t pid : pids) {
        const auto app = workspace.runningApplication(pid);
        if (app && !app->isTerminated) {
            auto it = barsNow.find(pid);
            // An app without windows in this look is still reported, with an empty set of bars.
            hiddenMemory_.observe(pid, app->isHidden,
                                  it == barsNow.end() ? HiddenAppsMemory::Bars{} : it->second,
                                  std::binary_search(visible.begin(), visible.end(), pid));
        } else {
            // A process ID can be used again after its app quits, so a new app must not inherit
            // these entries.
            hiddenMemory_.kept.erase(pid);
            hiddenMemory_.seen.erase(pid);
            hiddenMemory_.emptyLooks.erase(pid);
        }
    }

    // Asked in every cycle, even when nothing turns out lost, because the call also stores the
    // signature that the next look is compared with.
    const bool recheck = fullScreenRecheck(snapshot, wanted, desktops);
    barsNow.erase(c_.ownPID());
    const auto lost = fullScreenMemory_.look(barsNow, recheck);
    if (lost.empty()) return;
    // The window server is asked only when some app was lost, and only about those apps.
    const auto fullScreen =
        FullScreenProbe::pidsWithFullScreenWindow(c_.services().desktop->windowServer(), lost);
    // A lost app keeps its bars only if it still runs, has a full-screen window and has a pending
    // entry. If `pending` holds {A} for app 70 and the probe finds 70, `kept` gets {A}; otherwise
    // 70 is dropped from `kept`. Either way the pending entry is used up.
    for (const int32_t pid : lost) {
        const auto app = workspace.runningApplication(pid);
        auto pending = fullScreenMemory_.pending.find(pid);
        if (app && !app->isTerminated && fullScreen.contains(pid) &&
            pending != fullScreenMemory_.pending.end())
            fullScreenMemory_.kept[pid] = pending->second;
        else
            fullScreenMemory_.kept.erase(pid);
        fullScreenMemory_.pending.erase(pid);
    }
}

bool LiveBarCycle::fullScreenRecheck(const WindowSnapshot& snapshot, const std::vector<uint32_t>& wanted,
                                     const std::unordered_map<uint32_t, DisplayDesktops>& desktops) {
    uint64_t signature = 1469598103934665603ULL;
    // Sorted in a copy, so the same displays in another order don't count as a change.
    std::vector<uint32_t> sorted = wanted;
    std::sort(sorted.begin(), sorted.end());
    for (const uint32_t id : sorted) {
        updateCycleMix(signature, id);
        auto it = desktops.find(id);
        if (it != desktops.end() && it->second.current) {
            // The 1 or 0 tells a display with a current desktop from one without, before the
            // desktop's ID is mixed in.
            updateCycleMix(signature, 1);
            updateCycleMix(signature, std::hash<std::string>{}(it->second.current->desktopID));
        } else {
            updateCycleMix(signature, 0);
        }
    }
    for (const auto& w : snapshot.windows)
        updateCycleMix(signature, w.windowID);
    // The windows are mixed in the order the look lists them, so a changed order alone also leads
    // to a recheck.
    const bool recheck = signature != lastFullScreenSignature_;
    lastFullScreenSignature_ = signature;
    return recheck;
}

std::vector<LiveBarCycle::DisplayContent>
LiveBarCycle::buildContents(const std::vector<BarCyclePlan::DisplayPlan>& plans) {
    // Kept for `isFullScreen`, which answers from the latest plan of a display until the next one
    // replaces it.
    for (const auto& plan : plans)
        fullScreenByDisplay_[plan.displayID] = plan.fullScreen;
    auto items = c_.content().items(plans);
    std::vector<DisplayContent> contents;
    contents.reserve(plans.size());
    // Plans and items are paired by index, so `items` must return one entry per plan, in the same
    // order.
    for (std::size_t i = 0; i < plans.size(); ++i)
        contents.push_back({plans[i], std::move(items[i])});
    return contents;
}

// Writes one display's content to its active bar, or creates that bar if the step calls for it. A
// display whose screen can't be found is skipped for this look.
void LiveBarCycle::writeDisplay(const DisplayContent& content, const WindowSnapshot& snapshot,
                                bool screensChanged) {
    const uint32_t id = content.plan.displayID;
    const auto screenInfo = c_.placement().screen(id);
    if (!screenInfo) return;
    const auto recents = c_.content().recents(content.items);
    const auto stack = c_.content().stackIcon(recents);
    const auto states = c_.bars().reconcile(id);
    // Taken after `reconcile`, because `step.index` below is used as an index into this list and
    // must match the states.
    const BarSet::List bars = c_.bars().on(id);
    // After a screen change every bar in the display's list is placed again, not only the active
    // one.
    if (screensChanged)
        for (auto& bar : bars)
            c_.placement().place(*bar, *screenInfo, false);
    // The desktop's type is passed as a function, so the window server is asked only if the
    // decision needs it.
    const auto step =
        BarCyclePlan::barStep(states, c_.hiding().barsHidden(), [&]() -> std::optional<int64_t> {
            if (auto current = SpaceInfo::current(c_.services().desktop->windowServer(), id))
                return current->type;
            return std::nullopt;
        });
    if (step.kind == BarCyclePlan::BarStep::Kind::none) return;
    const auto apps = c_.content().runningApps(content.plan, content.items, snapshot);
    if (step.kind == BarCyclePlan::BarStep::Kind::update) {
        Bar& active = *bars[step.index];
        // Set before `writeBar`, which looks up the order of the running apps by this key.
        active.panel->barKey = content.plan.key;
        writeBar(c_, active, apps, content.items.pinned, recents, stack, *screenInfo);
    } else {
        c_.bars().add(
            id, createBar(id, *screenInfo, apps, content.items.pinned, content.plan.key, recents, stack));
    }
}

void LiveBarCycle::endCycle(const WindowSnapshot& snapshot) {
    c_.hiding().applyBehavior();
    c_.folders().syncPrefetch();
    c_.content().updateBadges();
    c_.placement().syncDockLocator();
    for (const auto& [id, bar] : c_.bars().all()) {
        // Only a bar showing a preview has one to keep in step; the others make none.
        const PreviewContent* content = bar->panel->shownPreviewContent();
        if (!content) continue;
        // Collects the app's windows on this bar's display, open or minimized. For a preview on
        // display 1, with window 11 there, 12 on display 2 and 13 minimized on display 1, the set
        // is {11, 13}.
        std::set<uint32_t> ids;
        for (const auto& w : snapshot.windows)
            if (w.ownerPID == content->pid && w.displayID == id) ids.insert(w.windowID);
        for (const auto& w : snapshot.minimizedWindows)
            if (w.ownerPID == content->pid && w.displayID == id) ids.insert(w.windowID);
        bar->panel->windowsChanged(ids);
    }
}

void LiveBarCycle::observeApps() {
    const auto weak = life_.weak();
    auto& center = c_.services().desktop->workspace().notificationCenter();
    auto appOf = [](const Platform::Notification& n) -> const Platform::RunningApp* {
        // Gives null when the notification carries something other than a `RunningApp`; the
        // handlers then do nothing.
        return std::any_cast<Platform::RunningApp>(&n.userInfo);
    };
    if (!launchObserver_)
        launchObserver_ =
            center.observe(Platform::Workspace::didLaunchApplication, nullptr, [weak](const auto&) {
                if (auto* self = weak.get()) self->c_.content().forgetPinnedLookups();
            });
    // The hide and unhide observers are added together, so an empty list means neither is
    // registered and a second call adds no duplicates.
    if (hideObservers_.empty()) {
        hideObservers_.push_back(
            center.observe(Platform::Workspace::didHideApplication, nullptr, [weak, appOf](const auto& n) {
                auto* self = weak.get();
                const auto* app = appOf(n);
                if (!self || !app) return;
                // The memory is told before the poll is asked for, so the look that follows
                // already knows of the hide.
                self->hiddenMemory_.didHide(app->pid);
                self->c_.monitor().noteActivity();
                self->c_.forcePoll();
            }));
        hideObservers_.push_back(
            center.observe(Platform::Workspace::didUnhideApplication, nullptr, [weak, appOf](const auto& n) {
                auto* self = weak.get();
                const auto* app = appOf(n);
                if (!self || !app) return;
                // The next plan reads `kept`, so the entry goes before the poll is requested.
                self->hiddenMemory_.kept.erase(app->pid);
                self->c_.monitor().noteActivity();
                self->c_.forcePoll();
            }));
    }
    // Clears what both memories and the content hold about the app. It requests no poll itself.
    if (!terminateObserver_)
        terminateObserver_ = center.observe(Platform::Workspace::didTerminateApplication, nullptr,
                                            [weak, appOf](const auto& n) {
                                                auto* self = weak.get();
                                                const auto* app = appOf(n);
                                                if (!self || !app) return;
                                                LiveBarCycle& c = *self;
                                                c.hiddenMemory_.didTerminate(app->pid);
                                                c.fullScreenMemory_.previous.erase(app->pid);
                                                c.fullScreenMemory_.kept.erase(app->pid);
                                                c.fullScreenMemory_.pending.erase(app->pid);
                                                c.c_.content().forgetApp(*app);
                                            });
}

// A display that has not been planned yet has no entry and answers false.
bool LiveBarCycle::isFullScreen(int32_t pid, uint32_t displayID) const {
    const auto it = fullScreenByDisplay_.find(displayID);
    return it != fullScreenByDisplay_.end() && it->second.count(pid) > 0;
}
