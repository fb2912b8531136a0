/*
 * Finds, renders and combines the icons the bars show. A live picture is tried first; other icons
 * are rendered once through the bitmap cache under string ids. Pinned and recent items keep a
 * plain icon in their own caches and get the live one laid over a copy on each build, so a clock
 * face of a past minute is not stored there. Every live icon asked for adds its kind to
 * `liveUsed_`, which the end of a cycle hands to the ticker and then empties. Pinned and recent
 * items share the "path:" bitmap ids, so dropping one's picture has to consider the other.
 */
#include <algorithm>

#include "Engine/Actions/AppIcon.h"
#include "Engine/Actions/AppName.h"
#include "Engine/Bar/PinnedTiles.h"
#include "Engine/Bar/RecentStackIcon.h"
#include "Engine/Icons/IconBitmap.h"
#include "Engine/Icons/IconBitmapCache.h"
#include "Engine/Icons/LiveIconDrawer.h"
#include "Engine/Icons/LiveIconProvider.h"
#include "Engine/Icons/LiveIconTicker.h"
#include "Engine/Rules/BarApps.h"
#include "Engine/Rules/RecentAppsRules.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/FileSystem.h"
#include "Platform/SystemIcons.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/PinnedGroups.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarSet.h"
#include "UI/Bar/Parts/BarVisibility.h"

bool BarContentBuilder::digitalClock() const {
    // Read again on each call rather than kept in a field, so a changed setting reaches the next
    // stamp and the next picture.
    return Preferences::readBool(*stores_.preferences.defaults(), Preferences::Keys::digitalClock, true);
}

// Cache keys for combined pictures include this stamp. It depends on the time and the clock style,
// so a key stops matching once the live picture inside it is out of date. The empty stamp of any
// other app leaves its part of the key constant.
std::string BarContentBuilder::liveStamp(const std::string& bundleID) {
    const auto kind = liveIcons_->kindOf(bundleID);
    if (!kind) return {};
    return liveIcons_->stamp(*kind, services_.clock->now(), digitalClock());
}

// `id` must name the picture completely, because two callers that pass the same id, size and scale
// share one render even if their sources differ.
Platform::ImageRef BarContentBuilder::rendered(const std::string& id, double pointSize,
                                               const std::function<Platform::ImageRef()>& source) {
    return iconBitmaps_->image(id, pointSize, renderScale_, source);
}

Platform::ImageRef BarContentBuilder::liveIcon(const std::optional<std::string>& bundleID, double pointSize) {
    const auto kind = liveIcons_->kindOf(bundleID);
    if (!kind) return nullptr;
    // Noted before the picture is made, because finishLiveLook reads this set to decide which
    // kinds the ticker must keep current. An icon drawn past this method would not keep the timer
    // running.
    liveUsed_.insert(*kind);
    return liveIcons_->image(bundleID, pointSize, renderScale_, digitalClock(), services_.clock->now());
}

Platform::ImageRef BarContentBuilder::bundleIcon(const std::string& bundleID, const std::string& path,
                                                 double pointSize) {
    if (auto live = liveIcon(bundleID, pointSize)) return live;
    auto& bundles = services_.desktop->appBundles();
    auto* icons = services_.icons;
    // The "path:" id is the one pinnedBarItems and recentApps use too, so an app shown in several
    // places at the same size is rendered once.
    return rendered("path:" + path, pointSize,
                    [&bundles, icons, path] { return AppIcon::of(bundles, *icons, path); });
}

Platform::ImageRef BarContentBuilder::icon(int32_t pid, const std::optional<Platform::RunningApp>& app) {
    if (app) {
        // Returned without entering `iconCache_`, which is keyed by pid alone and would hold the
        // picture at the moment it was first drawn.
        if (auto live = liveIcon(app->bundleID, renderedIconSize_)) return live;
    }
    // Looked up before `app` is tested, so a process whose app is not given this time still shows
    // the icon drawn for it earlier.
    if (auto it = iconCache_.find(pid); it != iconCache_.end()) return it->second;
    auto& bundles = services_.desktop->appBundles();
    auto& workspace = services_.desktop->workspace();
    auto* icons = services_.icons;
    // Left out of both caches: a later call that does bring the app can then find its real icon
    // instead of this generic one.
    if (!app) return IconBitmap::render(icons->genericApplicationIcon(), renderedIconSize_, renderScale_);
    const auto path = app->bundlePath;
    const bool own = pid == ownPID_;
    auto image = rendered("pid:" + std::to_string(pid), renderedIconSize_,
                          [&bundles, &workspace, icons, path, pid, own] {
                              // If the workspace has no icon for this process, the steps below
                              // treat it like any other app.
                              if (own)
                                  if (auto mine = workspace.ownAppIcon()) return mine;
                              // An app whose bundle's icon cannot be found shows the picture it gives
                              // its window before a generic one.
                              if (path)
                                  return AppIcon::of(bundles, *icons, *path,
                                                     [&workspace, pid] { return workspace.appIcon(pid); });
                              // An app without a bundle shows the icon it gives itself (on X11 its window's
                              // own picture).
                              if (auto its = workspace.appIcon(pid)) return its;
                              return icons->genericApplicationIcon();
                          });
    iconCache_[pid] = image;
    return image;
}

Platform::ImageRef BarContentBuilder::stackIcon(const std::vector<RecentApp>& recents) {
    if (recents.empty()) return nullptr;
    // The key and the icons below are both built from this same selection in the same order, so a
    // key describes exactly the picture stored under it.
    const auto shown = RecentAppsRules::stackInputs(recents);
    std::vector<std::string> key;
    for (const RecentApp& r : shown)
        key.push_back(r.bundleID + "|" + r.url + "|" + liveStamp(r.bundleID));
    if (auto it = stackCache_.find(key); it != stackCache_.end()) return it->second;
    // Stamps of past times leave keys that no longer match, so the cache needs a bound. It holds
    // at most eight pictures: with eight stored, a ninth key empties it and is then stored alone.
    if (stackCache_.size() > 7) stackCache_.clear();
    std::vector<Platform::ImageRef> icons;
    // Drawn at a fixed 128 points whatever the bars' icon size is, which is why the size is not
    // part of the key.
    for (const RecentApp& r : shown)
        icons.push_back(bundleIcon(r.bundleID, RecentAppsRules::bundlePath(r.url), 128));
    auto picture = RecentStackIcon::makeImage(icons);
    stackCache_[key] = picture;
    return picture;
}

void BarContentBuilder::finishLiveLook() {
    // With every bar hidden both kinds count as not shown, even if this cycle drew them.
    const bool hidden = visibility_.barsHidden();
    const bool clock = !hidden && liveUsed_.contains(LiveIconKind::clock);
    const bool calendar = !hidden && liveUsed_.contains(LiveIconKind::calendar);
    // The ticker keeps an armed timer when nothing changed, so frequent updates do not push it back.
    liveTicker_->setShown(clock, calendar);
    // Emptied so that the next cycle reports only what it draws itself; otherwise a clock taken
    // off the bars would count as shown for good.
    liveUsed_.clear();
}

void BarContentBuilder::redrawLiveIcons() {
    liveUsed_.clear();
    for (auto& [id, bar] : bars_.all()) {
        DockPanel& panel = *bar->panel;
        // A bar with a drag under way keeps its lists as they are, so items are not replaced in
        // the middle of the drag.
        if (panel.pinnedDragStarted() || panel.openDragStarted() || panel.listDragActive()) continue;
        BarModel& model = panel.model();
        // Works on a copy and writes it back only when an icon differs. Icons are compared by
        // reference, not by pixels, so a cached picture handed out again leaves the model
        // untouched.
        auto apps = model.apps();
        bool changed = false;
        for (auto& app : apps)
            if (auto live = liveIcon(app.bundleID, renderedIconSize_); live && live != app.icon) {
                app.icon = live;
                changed = true;
            }
        if (changed) model.apps = std::move(apps);
        auto pinned = model.pinned();
        // The flag is shared by both loops; without this reset, a change among the open apps would
        // also rewrite the pinned list.
        changed = false;
        for (auto& item : pinned) {
            // A group tile's bundleID is "group:" plus its group's id, not an app's, and its
            // picture is put together in groupItem.
            if (item.groupID) continue;
            if (auto live = liveIcon(item.bundleID, renderedIconSize_); live && live != item.icon) {
                item.icon = live;
                changed = true;
            }
        }
        if (changed) model.pinned = std::move(pinned);
    }
    finishLiveLook();
}

std::optional<std::string> BarContentBuilder::resolvePinnedURL(const PinnedApp& app) {
    const auto& services = services_;
    const auto& fs = *services.fileSystem;
    // The stored path wins while it exists. Only an app that has moved or has no path is looked up
    // by its bundle ID.
    if (!app.path.empty() && fs.fileExists(app.path)) return app.path;
    const auto found = pinnedLookups_.resolve(app.bundleID, [&services](const std::string& id) {
        return services.appPathForBundleID ? services.appPathForBundleID(id) : std::nullopt;
    });
    // The lookup's answer may be a remembered one, so the file is checked again before it is
    // returned.
    if (found && fs.fileExists(*found)) return found;
    return std::nullopt;
}

std::vector<PinnedBarApp>
BarContentBuilder::pinnedBarItems(const std::optional<BarKey>& key,
                                  const std::vector<BarPlanner::PinnedItem>& items) {
    if (items.empty()) return {};
    std::vector<PinnedBarApp> plain;
    plain.reserve(items.size());
    for (const auto& item : items) {
        // Keyed by path alone, so one entry serves the same app pinned on several bars. What
        // differs per bar (pid, dot, hidden state) is filled in below on a fresh item.
        auto cached = pinnedCache_.find(item.url);
        if (cached == pinnedCache_.end()) {
            auto& bundles = services_.desktop->appBundles();
            auto* icons = services_.icons;
            const std::string path = item.url;
            PinnedCacheEntry entry;
            entry.name = BarApps::shownBundleName(AppName::of(bundles, path));
            entry.icon = rendered("path:" + path, renderedIconSize_,
                                  [&bundles, icons, path] { return AppIcon::of(bundles, *icons, path); });
            cached = pinnedCache_.emplace(path, std::move(entry)).first;
        }
        PinnedBarApp app;
        app.bundleID = item.bundleID;
        app.url = item.url;
        app.name = cached->second.name;
        app.icon = cached->second.icon;
        // Replaces the icon on this item only; the cache entry keeps the plain one.
        if (auto live = liveIcon(item.bundleID, renderedIconSize_)) app.icon = live;
        app.pid = item.pid;
        // A running app gets a dot for windows here or for being hidden. One that runs with
        // windows only elsewhere and is not hidden gets none.
        app.showsDot = item.pid.has_value() && (item.hasWindowsHere || item.isHidden);
        app.isHidden = item.isHidden;
        plain.push_back(std::move(app));
    }
    // Runs parallel to `plain`: the indices in each arranged tile point into both, so neither may
    // be filtered or reordered between here and the loop.
    std::vector<std::string> shownIDs;
    shownIDs.reserve(plain.size());
    for (const auto& app : plain)
        shownIDs.push_back(app.bundleID);
    std::vector<PinnedBarApp> result;
    for (const auto& tile :
         PinnedTiles::arrange(PinnedGroups::units(stores_.pinned.entries(key)), shownIDs)) {
        if (!tile.groupID) {
            result.push_back(plain[tile.items.front()]);
            continue;
        }
        std::vector<PinnedBarApp> members;
        for (const std::size_t i : tile.items)
            members.push_back(plain[i]);
        result.push_back(groupItem(*tile.groupID, members));
    }
    return result;
}

PinnedBarApp BarContentBuilder::groupItem(const std::string& groupID,
                                          const std::vector<PinnedBarApp>& members) {
    // The picture shows at most four members, while the tile still carries all of them.
    const std::size_t shown = std::min<std::size_t>(members.size(), 4);
    std::string id = "group:";
    for (std::size_t i = 0; i < shown; ++i) {
        if (i) id += "|";
        // With two plain apps the id reads "group:/a@|/b@". A fifth member does not change it, but
        // a new stamp of a shown live icon does and brings a fresh render. The group's own id is
        // absent, so groups with the same first four share one picture.
        id += members[i].url + "@" + liveStamp(members[i].bundleID);
    }
    groupIconIDs_.insert(id);
    std::vector<Platform::ImageRef> icons;
    for (std::size_t i = 0; i < shown; ++i)
        icons.push_back(members[i].icon);
    PinnedBarApp tile;
    tile.bundleID = "group:" + groupID;
    // A group has no path of its own, so code that opens or looks up `url` must test `groupID`
    // first.
    tile.url = "/";
    tile.name = stores_.pinned.groupName(groupID);
    tile.icon =
        rendered(id, renderedIconSize_, [icons] { return LiveIconDrawer::groupImage(icons, 128, 2); });
    tile.showsDot = std::any_of(members.begin(), members.end(), [](const auto& m) { return m.showsDot; });
    tile.groupID = groupID;
    tile.members = members;
    return tile;
}

std::vector<RecentApp> BarContentBuilder::recentApps(const std::vector<RecentAppEntry>& entries) {
    std::vector<RecentApp> result;
    result.reserve(entries.size());
    for (const auto& entry : entries) {
        // Stored as URL text; its name, icon and launch come from the app at that path.
        const std::string path = RecentAppsRules::bundlePath(entry.url);
        // The bundle ID and the path together form the key, so two copies of one app in different
        // places keep separate entries. pruneRecentCaches must build its keys the same way.
        const std::string key = entry.bundleID + "|" + path;
        auto it = recentAppCache_.find(key);
        if (it == recentAppCache_.end()) {
            auto& bundles = services_.desktop->appBundles();
            auto* icons = services_.icons;
            RecentApp app;
            app.bundleID = entry.bundleID;
            app.url = entry.url;
            app.name = BarApps::shownBundleName(AppName::of(bundles, path));
            // Recent apps are drawn at 48 points, independent of `renderedIconSize_`; liveRecent
            // uses the same size.
            app.icon = rendered("path:" + path, 48,
                                [&bundles, icons, path] { return AppIcon::of(bundles, *icons, path); });
            it = recentAppCache_.emplace(key, std::move(app)).first;
        }
        result.push_back(liveRecent(it->second));
    }
    return result;
}

RecentApp BarContentBuilder::liveRecent(const RecentApp& app) {
    RecentApp result = app;
    if (auto live = liveIcon(app.bundleID, 48)) result.icon = live;
    return result;
}

void BarContentBuilder::pruneRecentCaches(const std::vector<RecentAppEntry>& keeping) {
    std::map<std::string, std::string> cached, current;
    for (const auto& [key, app] : recentAppCache_)
        cached[key] = RecentAppsRules::bundlePath(app.url);
    for (const auto& e : keeping) {
        const std::string path = RecentAppsRules::bundlePath(e.url);
        current[e.bundleID + "|" + path] = path;
    }
    // A recent app's bitmap may also serve a pinned tile. If /apps/A leaves the recents while it
    // is pinned, its recent entry can go, but "path:/apps/A" has to stay, so the pinned paths are
    // passed along.
    std::set<std::string> pinnedPaths;
    for (const auto& [path, _] : pinnedCache_)
        pinnedPaths.insert(path);
    const auto stale = RecentAppsRules::staleEntries(cached, current, pinnedPaths);
    for (const auto& key : stale.keys)
        recentAppCache_.erase(key);
    for (const auto& path : stale.paths)
        iconBitmaps_->remove("path:" + path);
}
