/*
 * Works out what a bar displays: its pinned apps and groups, the recent apps, and the other apps
 * with windows on its display. Pinned entries are first matched with running processes and files
 * on disk in `currentPinnedItems`, and `pinnedBarItems` then turns them into tiles. Names and
 * still icons are kept in `pinnedCache` and `recentAppCache`, while live icons and running state
 * are put on fresh copies at each call. The two prune methods drop cache entries and bitmaps no
 * longer wanted. `pinnedBarChoices` lists the bars that can have their own pinned apps and picks
 * the one to start with.
 */
#include <algorithm>

#include "Engine/Actions/AppIcon.h"
#include "Engine/Actions/AppName.h"
#include "Engine/Icons/IconBitmapCache.h"
#include "Engine/Rules/BarApps.h"
#include "Engine/Rules/BarIconRule.h"
#include "Engine/Rules/BarKeyRules.h"
#include "Engine/Rules/RecentAppsRules.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/SpaceInfo.h"
#include "Platform/Desktop.h"
#include "Platform/FileSystem.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/PinnedGroups.h"
#include "Settings/Preferences.h"
#include "UI/Bar/BarControllerParts.h"
#include "UI/Bar/BarModel.h"
#include "UI/Bar/Coordinator/BarController.h"

namespace {
/// A display name as shown under an icon: cleaned, without a trailing ".app".
std::string contentsShownName(const std::string& raw) {
    std::string name = BarApps::cleanName(raw);
    // "Notes.app" becomes "Notes". The length test comes first because `size() - 4` would wrap
    // around on a shorter name.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".app") == 0) name.erase(name.size() - 4);
    return name;
}
} // namespace

// Finds where a pinned app is now. The stored path wins while it exists; otherwise the app is
// looked up by bundle id, which still finds it after a move. The looked-up path is checked on disk
// too, so any answer names something that exists.
std::optional<std::string> BarController::resolvePinnedURL(const PinnedApp& app) {
    const auto& fs = *services().fileSystem;
    if (!app.path.empty() && fs.fileExists(app.path)) return app.path;
    const auto found = pinnedLookups.resolve(app.bundleID, [this](const std::string& id) {
        return services().appPathForBundleID ? services().appPathForBundleID(id) : std::nullopt;
    });
    if (found && fs.fileExists(*found)) return found;
    return std::nullopt;
}

std::vector<BarPlanner::PinnedItem>
BarController::currentPinnedItems(const std::optional<BarKey>& key,
                                  const std::unordered_set<int32_t>& windowPIDsHere,
                                  const std::unordered_set<int32_t>& hiddenHere) {
    const auto entries = pinnedStore().entries(key);
    if (entries.empty()) return {};
    // Some desktops run an app as one process per window: the pinned icon stands for the process
    // with windows on this bar's display, else one hidden here, else the first.
    auto rank = [&](int32_t pid) {
        // A lower rank is better: 0 has windows here, 1 is hidden here, 2 is neither.
        return windowPIDsHere.contains(pid) ? 0 : hiddenHere.contains(pid) ? 1 : 2;
    };
    std::unordered_map<std::string, BarPlanner::RunningApp> running;
    for (const auto& app : services().desktop->workspace().runningApplications()) {
        if (app.isTerminated || !app.bundleID) continue;
        auto [it, added] =
            running.try_emplace(*app.bundleID, BarPlanner::RunningApp{app.pid, app.bundlePath});
        // Only a strictly better process replaces the one held, so the first listed wins a tie.
        // For one app with pids 10, 20 and 30, where 20 is hidden here and 30 has a window here,
        // the choice goes from 10 to 20 to 30.
        if (!added && rank(app.pid) < rank(it->second.pid))
            it->second = BarPlanner::RunningApp{app.pid, app.bundlePath};
    }
    return BarPlanner::pinnedItems(entries, running, windowPIDsHere, hiddenHere,
                                   [this](const PinnedApp& app) { return resolvePinnedURL(app); });
}

std::vector<PinnedBarApp> BarController::pinnedBarItems(const std::optional<BarKey>& key,
                                                        const std::vector<BarPlanner::PinnedItem>& items) {
    if (items.empty()) return {};
    std::vector<PinnedBarApp> plain;
    plain.reserve(items.size());
    for (const auto& item : items) {
        // Only the name and the still icon come from the cache, keyed by the app's path. Pid, dot
        // and hidden state are taken from the item each time, so they cannot go stale.
        auto cached = pinnedCache.find(item.url);
        if (cached == pinnedCache.end()) {
            auto& bundles = services().desktop->appBundles();
            auto* icons = services().icons;
            const std::string path = item.url;
            PinnedCacheEntry entry;
            entry.name = contentsShownName(AppName::of(bundles, path));
            // `recentApps` and both prune methods use the same "path:" form of the id, so a change
            // to it must be made in all of them.
            entry.icon = rendered("path:" + path, renderedIconSize,
                                  [&bundles, icons, path] { return AppIcon::of(bundles, *icons, path); });
            cached = pinnedCache.emplace(path, std::move(entry)).first;
        }
        PinnedBarApp app;
        app.bundleID = item.bundleID;
        app.url = item.url;
        app.name = cached->second.name;
        app.icon = cached->second.icon;
        // A live icon replaces the still one on this copy only; the cache keeps the still icon for
        // when there is no live one.
        if (auto live = liveIcon(item.bundleID, renderedIconSize)) app.icon = live;
        app.pid = item.pid;
        // The dot needs a running process that has windows on this display or is hidden here. An
        // app with windows only on another display gets none.
        app.showsDot = item.pid.has_value() && (item.hasWindowsHere || item.isHidden);
        app.isHidden = item.isHidden;
        plain.push_back(std::move(app));
    }
    const auto units = PinnedGroups::units(pinnedStore().entries(key));
    // With no group among the entries, the plain list is already the answer in its final order.
    if (std::none_of(units.begin(), units.end(), [](const auto& u) { return u.groupID.has_value(); }))
        return plain;
    // The map points into `plain`, so that vector must not grow or be reordered until the loop
    // below has finished.
    std::unordered_map<std::string, const PinnedBarApp*> byID;
    for (const auto& app : plain)
        byID.try_emplace(app.bundleID, &app);
    std::vector<PinnedBarApp> result;
    for (const auto& unit : units) {
        std::vector<PinnedBarApp> collected;
        // Members without a tile in `plain` are left out of their unit; a unit left with none
        // vanishes from the bar, the group's tile included.
        for (const auto& member : unit.members)
            if (auto it = byID.find(member.bundleID); it != byID.end()) collected.push_back(*it->second);
        if (collected.empty()) continue;
        if (unit.groupID)
            result.push_back(groupItem(*unit.groupID, collected));
        else
            result.push_back(std::move(collected.front()));
    }
    return result;
}

PinnedBarApp BarController::groupItem(const std::string& groupID, const std::vector<PinnedBarApp>& members) {
    // At most four members are drawn in the tile, while `tile.members` below still receives all of
    // them: a group of six shows four icons and holds six apps.
    const std::size_t shown = std::min<std::size_t>(members.size(), 4);
    // The id spells out what the picture is made of: the shown members' paths in order, each with
    // its live stamp. A reordered member or a changed stamp gives another id and so a separate
    // picture.
    std::string id = "group:";
    for (std::size_t i = 0; i < shown; ++i) {
        if (i) id += "|";
        id += members[i].url + "@" + BarControllerParts::liveStamp(*this, members[i].bundleID);
    }
    groupIconIDs.insert(id);
    std::vector<Platform::ImageRef> icons;
    for (std::size_t i = 0; i < shown; ++i)
        icons.push_back(members[i].icon);
    PinnedBarApp tile;
    tile.bundleID = "group:" + groupID;
    tile.url = "/";
    tile.name = pinnedStore().groupName(groupID);
    // The icons are captured by value, so the drawing does not depend on `members` or on this
    // call's locals.
    tile.icon = rendered(id, renderedIconSize, [icons] { return BarControllerParts::groupTile(icons); });
    // One member with a dot is enough to give the whole group one.
    tile.showsDot = std::any_of(members.begin(), members.end(), [](const auto& m) { return m.showsDot; });
    tile.groupID = groupID;
    tile.members = members;
    return tile;
}

std::vector<RecentAppEntry> BarController::recentEntries(const std::set<std::string>& excluding) {
    if (!preferences().showRecentApps()) return {};
    return recentStore().visible(preferences().recentAppCount(), excluding);
}

std::vector<RecentApp> BarController::recentApps(const std::vector<RecentAppEntry>& entries) {
    std::vector<RecentApp> result;
    result.reserve(entries.size());
    for (const auto& entry : entries) {
        // Stored as URL text; its name, icon and launch come from the app at that path.
        const std::string path = RecentAppsRules::bundlePath(entry.url);
        // Id and path together make the key, so an app found at a new path gets a new entry
        // instead of the old name and icon. `pruneRecentCaches` builds the same key and must stay
        // in step.
        const std::string key = entry.bundleID + "|" + path;
        auto it = recentAppCache.find(key);
        if (it == recentAppCache.end()) {
            auto& bundles = services().desktop->appBundles();
            auto* icons = services().icons;
            RecentApp app;
            app.bundleID = entry.bundleID;
            app.url = entry.url;
            app.name = contentsShownName(AppName::of(bundles, path));
            app.icon = rendered("path:" + path, 48,
                                [&bundles, icons, path] { return AppIcon::of(bundles, *icons, path); });
            it = recentAppCache.emplace(key, std::move(app)).first;
        }
        result.push_back(liveRecent(it->second));
    }
    return result;
}

// Works on a copy, so a live icon never overwrites the still one kept in `recentAppCache`.
RecentApp BarController::liveRecent(const RecentApp& app) {
    RecentApp result = app;
    if (auto live = liveIcon(app.bundleID, 48)) result.icon = live;
    return result;
}

// Lists the apps that a bar shows beside its pinned ones. Process ids are gathered from windows,
// hidden apps and full-screen apps, put in order, passed through the planner with the pinned
// items, and then given name and icon.
std::vector<BarApp> BarController::barApps(uint32_t displayID, const WindowSnapshot& snapshot,
                                           bool forceEmpty,
                                           const std::vector<BarPlanner::PinnedItem>& excludingPinned,
                                           const std::unordered_set<int32_t>& hiddenHere) {
    if (forceEmpty) return {};
    std::vector<int32_t> candidates =
        BarIconRule::windowPIDs(snapshot.windows, snapshot.minimizedWindows, displayID);
    // An unordered set has no dependable order, so the ids are sorted before they join the
    // candidates; the input to the ordering step is then the same for the same set. The
    // full-screen ids below get the same treatment.
    std::vector<int32_t> hidden(hiddenHere.begin(), hiddenHere.end());
    std::sort(hidden.begin(), hidden.end());
    candidates.insert(candidates.end(), hidden.begin(), hidden.end());
    if (auto it = fullScreenByDisplay.find(displayID); it != fullScreenByDisplay.end()) {
        std::vector<int32_t> full(it->second.begin(), it->second.end());
        std::sort(full.begin(), full.end());
        candidates.insert(candidates.end(), full.begin(), full.end());
    }
    auto& workspace = services().desktop->workspace();
    // Remembers each lookup for this call, including an empty answer, so a pid without an app is
    // asked for only once.
    std::unordered_map<int32_t, std::optional<Platform::RunningApp>> apps;
    auto appOf = [&](int32_t pid) -> const std::optional<Platform::RunningApp>& {
        auto it = apps.find(pid);
        if (it == apps.end()) it = apps.emplace(pid, workspace.runningApplication(pid)).first;
        // The reference stays valid while later lookups add entries, because an `unordered_map`
        // does not move its elements when it grows.
        return it->second;
    };
    // A pid whose app is unknown or has no launch date is handed to the ordering without one.
    const auto ordered = BarApps::orderedPIDs(candidates, [&](int32_t pid) -> std::optional<double> {
        const auto& app = appOf(pid);
        return app ? app->launchDate : std::nullopt;
    });
    std::vector<BarPlanner::WindowApp> windowApps;
    windowApps.reserve(ordered.size());
    for (int32_t pid : ordered) {
        const auto& app = appOf(pid);
        windowApps.push_back({pid, app ? app->bundleID : std::nullopt});
    }
    std::vector<BarApp> result;
    for (const auto& w : BarPlanner::windowApps(windowApps, excludingPinned)) {
        const auto& app = appOf(w.pid);
        std::string name;
        // The name is taken from the running app, else from the owner of one of its open windows,
        // else from a minimized window. If none of them has one, it stays empty.
        if (app && app->name) {
            name = *app->name;
        } else {
            auto v = std::find_if(snapshot.windows.begin(), snapshot.windows.end(),
                                  [&](const WindowInfo& i) { return i.ownerPID == w.pid; });
            if (v != snapshot.windows.end()) {
                name = v->ownerName;
            } else {
                auto m = std::find_if(snapshot.minimizedWindows.begin(), snapshot.minimizedWindows.end(),
                                      [&](const MinimizedWindowInfo& i) { return i.ownerPID == w.pid; });
                if (m != snapshot.minimizedWindows.end()) name = m->ownerName;
            }
        }
        BarApp bar;
        bar.pid = w.pid;
        bar.bundleID = app ? app->bundleID : std::nullopt;
        bar.bundleURL = app ? app->bundlePath : std::nullopt;
        bar.name = BarApps::cleanName(name);
        bar.icon = icon(w.pid, app);
        bar.isHidden = hiddenHere.contains(w.pid);
        result.push_back(std::move(bar));
    }
    return result;
}

void BarController::prunePinnedCache(const std::set<std::string>& keeping) {
    for (auto it = pinnedCache.begin(); it != pinnedCache.end();) {
        if (keeping.contains(it->first)) {
            ++it;
            continue;
        }
        // The bitmap goes first because its id is built from the entry's key, which the erase
        // destroys. `erase` answers the next entry, so the loop steps forward by itself only over
        // entries it keeps.
        iconBitmaps->remove("path:" + it->first);
        it = pinnedCache.erase(it);
    }
}

void BarController::pruneRecentCaches(const std::vector<RecentAppEntry>& keeping) {
    // Both maps lead from the "id|path" key to the path: one holds what is cached, the other what
    // the given entries still need.
    std::map<std::string, std::string> cached, current;
    for (const auto& [key, app] : recentAppCache)
        cached[key] = RecentAppsRules::bundlePath(app.url);
    for (const auto& e : keeping) {
        const std::string path = RecentAppsRules::bundlePath(e.url);
        current[e.bundleID + "|" + path] = path;
    }
    // Pinned apps draw from bitmaps under the same "path:" ids, so their paths are passed along
    // with the two maps when the stale ones are worked out.
    std::set<std::string> pinnedPaths;
    for (const auto& [path, _] : pinnedCache)
        pinnedPaths.insert(path);
    const auto stale = RecentAppsRules::staleEntries(cached, current, pinnedPaths);
    for (const auto& key : stale.keys)
        recentAppCache.erase(key);
    for (const auto& path : stale.paths)
        iconBitmaps->remove("path:" + path);
}

BarController::PinnedBarChoices BarController::pinnedBarChoices() const {
    auto& desktop = *services().desktop;
    const auto& ws = desktop.windowServer();
    std::vector<BarKeyRules::Display> named;
    std::vector<uint32_t> ids;
    std::map<uint32_t, std::string> uuidOf;
    for (const auto& s : desktop.screens().screens()) {
        // A bar key is made of a display's UUID and a desktop, so a screen without an id or a UUID
        // cannot be offered. `named`, `ids` and `uuidOf` are filled together and cover the same
        // screens.
        if (!s.displayID) continue;
        const auto uuid = ws.displayUUID(*s.displayID);
        if (!uuid) continue;
        named.push_back({*uuid, s.name});
        ids.push_back(*s.displayID);
        uuidOf[*s.displayID] = *uuid;
    }
    const auto desktops = SpaceInfo::desktops(ws, ids);
    std::unordered_map<std::string, DisplayDesktops> byUUID;
    for (uint32_t id : ids)
        if (auto it = desktops.find(id); it != desktops.end()) byUUID.try_emplace(uuidOf[id], it->second);
    PinnedBarChoices result;
    result.choices = BarKeyRules::choices(named, byUUID);
    // Gives the key of the desktop now current on a screen. There is none when the screen was
    // skipped above, when its current desktop is unknown, or when that desktop is not of the
    // ordinary type.
    auto keyOfScreen = [&](const Platform::ScreenInfo& s) -> std::optional<BarKey> {
        if (!s.displayID || !uuidOf.contains(*s.displayID)) return std::nullopt;
        auto it = desktops.find(*s.displayID);
        if (it == desktops.end() || !it->second.current ||
            it->second.current->type != DesktopRow::ordinaryType)
            return std::nullopt;
        return BarKey{uuidOf[*s.displayID], it->second.current->desktopID};
    };
    std::optional<BarKey> pointerKey, mainKey;
    const auto screens = desktop.screens().screens();
    if (services().pointer) {
        const Point p = BarControllerParts::pointerLocation(const_cast<BarController&>(*this));
        for (const auto& s : screens)
            if (s.frame.contains(p)) {
                pointerKey = keyOfScreen(s);
                // The first screen under the pointer ends the search even when it has no key;
                // `pointerKey` then stays empty.
                break;
            }
    }
    const uint32_t main = ws.mainDisplay();
    for (const auto& s : screens)
        if (s.displayID && *s.displayID == main) mainKey = keyOfScreen(s);
    // The starting choice is made from the pointer's screen and the main display, and either key
    // may be empty.
    result.start = BarKeyRules::defaultKey(result.choices, pointerKey, mainKey);
    return result;
}
