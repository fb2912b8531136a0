/*
 * Gathers what the user's own bars show from the stores, the running processes and the window
 * snapshot. snapshotMaker builds the filter and the finder that its returned function runs on each
 * look. For a bar, items() matches the pins to processes first; recents() and runningApps() then
 * work from that same BarItems, so it must come from the same plan. Preferences are read at each
 * call, so a changed setting shows at the next look without rebuilding anything.
 */
#include "UI/Bar/Content/RealBarContentSource.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Rules/BarApps.h"
#include "Engine/Rules/BarIconRule.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/AXObserverHub.h"
#include "Engine/Sensing/MinimizedWindowFinder.h"
#include "Engine/Sensing/RealWindowFilter.h"
#include "Engine/Sensing/SnapshotPipeline.h"
#include "Platform/Desktop.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Content/BarContentBuilder.h"

namespace {

/// The name an app shows under its icon: its own, else that of one of its windows.
std::string shownAppName(const std::optional<Platform::RunningApp>& app, int32_t pid,
                         const WindowSnapshot& snapshot) {
    // An app without a name of its own, or a process the workspace no longer knows, falls through
    // to the windows on screen, then to the minimized ones. With no match the name is empty.
    if (app && app->name) return *app->name;
    auto v = std::find_if(snapshot.windows.begin(), snapshot.windows.end(),
                          [&](const WindowInfo& i) { return i.ownerPID == pid; });
    if (v != snapshot.windows.end()) return v->ownerName;
    auto m = std::find_if(snapshot.minimizedWindows.begin(), snapshot.minimizedWindows.end(),
                          [&](const MinimizedWindowInfo& i) { return i.ownerPID == pid; });
    return m != snapshot.minimizedWindows.end() ? m->ownerName : std::string();
}

/// The processes a bar may show, in the order they are considered: with windows here (each once),
/// hidden here, then kept here while full screen.
std::vector<int32_t> candidatePIDs(const BarCyclePlan::DisplayPlan& plan, const WindowSnapshot& snapshot) {
    // Only this first group goes through eachOnce. Nothing here drops a process that appears in
    // two groups.
    std::vector<int32_t> candidates = BarIconRule::eachOnce(
        BarIconRule::windowPIDs(snapshot.windows, snapshot.minimizedWindows, plan.displayID));
    // Sorted by process ID because the set has no order of its own: the same hidden processes then
    // give the same list on every look.
    std::vector<int32_t> hidden(plan.hidden.begin(), plan.hidden.end());
    std::sort(hidden.begin(), hidden.end());
    candidates.insert(candidates.end(), hidden.begin(), hidden.end());
    std::vector<int32_t> full(plan.fullScreen.begin(), plan.fullScreen.end());
    std::sort(full.begin(), full.end());
    candidates.insert(candidates.end(), full.begin(), full.end());
    return candidates;
}

} // namespace

RealBarContentSource::RealBarContentSource() = default;
RealBarContentSource::~RealBarContentSource() = default;

BarContentSource::Kind RealBarContentSource::kind() const {
    return Kind::user;
}

// The returned function holds plain pointers to the filter and the finder kept in this object. It
// must not run after this source is gone, nor after a second call here, which replaces both.
// minimizedFinder() gives null until this has run.
std::function<WindowSnapshot()> RealBarContentSource::snapshotMaker(BarContentBuilder& b,
                                                                    const WindowEnumerator& enumerator) {
    const auto& services = b.services();
    auto& desktop = *services.desktop;
    auto& loop = *services.loop;
    auto& clock = *services.clock;
    Preferences* prefs = &b.stores().preferences;
    // One check serves the window filter, the observer hub and the finder, so all three follow the
    // operating mode together.
    const auto normal = OperatingModePolicy::normalCheck(services.mode);
    windowFilter_ = std::make_unique<RealWindowFilter>(
        desktop.accessibility(), [prefs] { return prefs->onlyRealWindows(); }, normal);
    auto& scanQueue = MinimizedWindowFinder::scanQueue(loop);
    auto hub = std::make_shared<AXObserverHub>(loop, scanQueue, clock, desktop.workspace(),
                                               desktop.accessibility(), normal);
    MinimizedWindowFinder::Options options;
    options.isEnabled = [prefs] { return prefs->showMinimizedWindows(); };
    options.normalAppsOnly = [prefs] { return prefs->normalAppsOnly(); };
    options.onlyRealWindows = [prefs] { return prefs->onlyRealWindows(); };
    options.isTrusted = normal;
    // The registry and the observers come from the same hub. The shared pointer in the options
    // keeps that hub alive once this function returns.
    options.registry = hub->registry();
    options.observers = hub;
    minimizedFinder_ = std::make_unique<MinimizedWindowFinder>(loop, clock, desktop.workspace(),
                                                               &desktop.accessibility(), std::move(options));
    RealWindowFilter* filter = windowFilter_.get();
    MinimizedWindowFinder* finder = minimizedFinder_.get();
    SnapshotPipeline::Stages stages;
    stages.normalAppsOnly = [prefs] { return prefs->normalAppsOnly(); };
    stages.realWindows = [filter](WindowSnapshot s, double now) { return filter->apply(std::move(s), now); };
    stages.minimized = [finder](WindowSnapshot s, double now) { return finder->apply(std::move(s), now); };
    return SnapshotPipeline::compose(enumerator, clock, std::move(stages));
}

std::vector<BarPlanner::PinnedItem>
RealBarContentSource::pinnedItems(BarContentBuilder& b, const std::optional<BarKey>& key,
                                  const std::unordered_set<int32_t>& windowPIDsHere,
                                  const std::unordered_set<int32_t>& hiddenHere) {
    // A bar without pins returns before the process list is asked for.
    const auto entries = b.stores().pinned.entries(key);
    if (entries.empty()) return {};
    // Some desktops run an app as one process per window: the pinned icon stands for the process
    // with windows on this bar's display, else one hidden here, else the first.
    auto rank = [&](int32_t pid) {
        // The lowest rank wins and a tie keeps the process met first. Say one app runs as 40
        // (nothing here), 50 (hidden here) and 60 (windows here): 40 is entered with rank 2, 50
        // replaces it with 1, and 60 replaces that with 0.
        return windowPIDsHere.contains(pid) ? 0 : hiddenHere.contains(pid) ? 1 : 2;
    };
    std::unordered_map<std::string, BarPlanner::RunningApp> running;
    for (const auto& app : b.services().desktop->workspace().runningApplications()) {
        // Pins are matched by bundle ID, so a process without one can't stand for a pin, and one
        // that has ended must not.
        if (app.isTerminated || !app.bundleID) continue;
        auto [it, added] =
            running.try_emplace(*app.bundleID, BarPlanner::RunningApp{app.pid, app.bundlePath});
        if (!added && rank(app.pid) < rank(it->second.pid))
            it->second = BarPlanner::RunningApp{app.pid, app.bundlePath};
    }
    return BarPlanner::pinnedItems(entries, running, windowPIDsHere, hiddenHere,
                                   [&b](const PinnedApp& app) { return b.resolvePinnedURL(app); });
}

BarItems RealBarContentSource::items(BarContentBuilder& b, const BarCyclePlan::DisplayPlan& plan) {
    BarItems items;
    // The matched pins are kept beside the drawn ones because runningApps() needs the process
    // behind each pin.
    items.pinnedItems = pinnedItems(b, plan.key, plan.windowPIDs, plan.hidden);
    items.pinned = b.pinnedBarItems(plan.key, items.pinnedItems);
    auto& preferences = b.stores().preferences;
    if (preferences.showRecentApps()) {
        // Apps pinned on this bar are left out of its recent apps, so they don't appear twice.
        // With the setting off, recentEntries stays empty and recents() gets an empty list to
        // draw.
        std::set<std::string> excluded;
        for (const auto& e : b.stores().pinned.entries(plan.key))
            excluded.insert(e.bundleID);
        items.recentEntries = b.stores().recents.visible(preferences.recentAppCount(), excluded);
    }
    return items;
}

std::vector<RecentApp> RealBarContentSource::recents(BarContentBuilder& b, const BarItems& items) {
    return b.recentApps(items.recentEntries);
}

std::vector<BarApp> RealBarContentSource::runningApps(BarContentBuilder& b,
                                                      const BarCyclePlan::DisplayPlan& plan,
                                                      const BarItems& items, const WindowSnapshot& snapshot) {
    auto& workspace = b.services().desktop->workspace();
    // Lives for one call: each process is looked up in the workspace once at most, and a failed
    // lookup is remembered too. The references appOf returns stay valid while more entries are
    // added, because an unordered_map doesn't move its elements when it grows.
    std::unordered_map<int32_t, std::optional<Platform::RunningApp>> apps;
    auto appOf = [&](int32_t pid) -> const std::optional<Platform::RunningApp>& {
        auto it = apps.find(pid);
        if (it == apps.end()) it = apps.emplace(pid, workspace.runningApplication(pid)).first;
        return it->second;
    };
    const auto ordered =
        BarApps::orderedPIDs(candidatePIDs(plan, snapshot), [&](int32_t pid) -> std::optional<double> {
            // A process the workspace can't find has no launch date, but it still takes part in
            // the ordering.
            const auto& app = appOf(pid);
            return app ? app->launchDate : std::nullopt;
        });
    std::vector<BarPlanner::WindowApp> windowApps;
    windowApps.reserve(ordered.size());
    for (int32_t pid : ordered) {
        // An unknown process keeps its place with no bundle ID, so a window whose app can't be
        // looked up is still passed to the planner.
        const auto& app = appOf(pid);
        windowApps.push_back({pid, app ? app->bundleID : std::nullopt});
    }
    std::vector<BarApp> result;
    for (const auto& w : BarPlanner::windowApps(windowApps, items.pinnedItems)) {
        const auto& app = appOf(w.pid);
        BarApp bar;
        bar.pid = w.pid;
        bar.bundleID = app ? app->bundleID : std::nullopt;
        bar.bundleURL = app ? app->bundlePath : std::nullopt;
        // The name is cleaned after the fallback, so one taken from a window gets the same
        // treatment as the app's own.
        bar.name = BarApps::cleanName(shownAppName(app, w.pid, snapshot));
        bar.icon = b.icon(w.pid, app);
        bar.isHidden = plan.hidden.contains(w.pid);
        result.push_back(std::move(bar));
    }
    return result;
}

std::vector<BarAccessory> RealBarContentSource::accessories(BarContentBuilder& b,
                                                            const std::string& displayUUID) {
    // The order of the pushes is the order in the tail. With all settings on and folders A and B,
    // the list is Shortcuts, A, B, Trash.
    auto& preferences = b.stores().preferences;
    std::vector<BarAccessory> list;
    if (preferences.showShortcuts()) list.push_back(BarAccessory::shortcuts());
    for (const auto& path : b.stores().folders.shownPaths(displayUUID, preferences.foldersPerDisplay()))
        list.push_back(BarAccessory::folder(path));
    if (preferences.showTrash()) list.push_back(BarAccessory::trash());
    return list;
}

bool RealBarContentSource::watchesTrash(const BarContentBuilder& b) const {
    // The same setting decides whether accessories() adds the Trash, so the watch and the icon go
    // together.
    return b.stores().preferences.showTrash();
}

bool RealBarContentSource::readsBadges(const BarContentBuilder& b) const {
    return b.stores().preferences.showNotificationBadges();
}
