/*
 * Gathers what the bars show and owns the caches and monitors behind it: icons, thumbnails,
 * badges, live icons and the trash watch. Item lists, recents and running apps come from a
 * BarContentSource, which is handed the builder on these calls. A cycle calls items once with all
 * plans, because that call also prunes the caches by what the displays list together, and then
 * asks for recents, the stack icon and running apps per display. The ticker and trash-full
 * callbacks reach the builder through a weak life handle that the destructor ends first.
 */
#include "UI/Bar/Content/BarContentBuilder.h"

#include <algorithm>

#include "Engine/Actions/RecentFilesProvider.h"
#include "Engine/Icons/IconBitmapCache.h"
#include "Engine/Icons/LiveIconProvider.h"
#include "Engine/Icons/LiveIconTicker.h"
#include "Engine/Rules/BarKeyRules.h"
#include "Engine/Sensing/BadgeMonitor.h"
#include "Engine/Sensing/SpaceInfo.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/FolderWatcher.h"
#include "Platform/Pointer.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Content/BarContentSource.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarSet.h"
#include "UI/Bar/Parts/BarVisibility.h"

namespace {
/// Watches a folder: `onChange` for changes in it, `onGone` when the folder itself is deleted or
/// moved. Null when the folder cannot be watched; dropping the handle ends the watch.
std::shared_ptr<void> watchFolder(const BarServices& services, const std::string& path,
                                  std::function<void()> onChange, std::function<void()> onGone) {
    if (!services.desktop) return nullptr;
    auto watch = services.desktop->folderWatcher().watch(
        path, [onChange = std::move(onChange), onGone = std::move(onGone)](uint32_t changes) {
            // The folder itself went away: its watch has ended, so the owner must open a new one.
            if (changes & (Platform::FolderChange::deleted | Platform::FolderChange::rename)) {
                // A report with either of those bits ends here even if it carries other changes,
                // so onChange is not called for it.
                if (onGone) onGone();
            } else if (onChange) {
                onChange();
            }
        });
    if (!watch) return nullptr;
    // The handle is typed void, but shared_ptr still remembers how to delete a FolderWatch, so
    // dropping the last copy destroys the right type.
    return std::shared_ptr<Platform::FolderWatch>(std::move(watch));
}
} // namespace

// desktop, loop and clock are dereferenced during construction, so all three have to be set before
// a builder is made.
BarContentBuilder::BarContentBuilder(const BarServices& services, BarContentStores stores, const BarSet& bars,
                                     BarLooks& looks, const BarVisibility& visibility,
                                     std::unique_ptr<BarContentSource> source)
    : services_(services), stores_(stores), bars_(bars), looks_(looks), visibility_(visibility),
      ownPID_(services.desktop->workspace().ownProcessID()), source_(std::move(source)),
      trash_(
          *services.loop, services.fileSystem, [this] { return trashFolder(); },
          [this](const std::string& path, std::function<void()> onChange, std::function<void()> onGone) {
              return watchFolder(services_, path, std::move(onChange), std::move(onGone));
          }) {
    auto& desktop = *services.desktop;
    recentFiles_ = RecentFilesProvider::make(*services.loop, *services.clock, services.home,
                                             desktop.appBundles(), desktop.recentDocuments());
    iconBitmaps_ = std::make_unique<IconBitmapCache>();
    thumbnails_ =
        std::make_unique<ThumbnailProvider>(desktop.screenCapture(), *services.loop, *services.clock);
    liveIcons_ = std::make_unique<LiveIconProvider>(services.glyphs);
    if (services.liveApps) liveIcons_->liveApps = *services.liveApps;
    liveTicker_ = std::make_unique<LiveIconTicker>(*services.loop, *services.clock, services.liveIconEvents);
    Platform::Clock* clock = services.clock;
    liveTicker_->now = [clock] { return clock->now(); };
    const auto weak = life_.weak();
    // Only the accessory icons of the open bars are refreshed; their accessory lists are left
    // alone.
    trash_.onFullChanged = [weak] {
        auto* self = weak.get();
        if (!self) return;
        for (auto& [id, bar] : self->bars_.all()) {
            auto look = self->accessoryLook(bar->panel->displayUUID());
            bar->panel->model().accessoryIcons.setIfChanged(look.icons);
        }
    };
    makeBadgeMonitor();
}

BarContentBuilder::~BarContentBuilder() {
    // Ended first, so a callback that comes during the teardown gets null from its weak handle and
    // returns.
    life_.end();
    badgeMonitor_->stop();
}

void BarContentBuilder::start() {
    const auto weak = life_.weak();
    liveTicker_->onTick = [weak] {
        auto* self = weak.get();
        if (self && !self->looks_.isStopped()) self->redrawLiveIcons();
    };
    liveTicker_->start();
}

void BarContentBuilder::stop() {
    trash_.stop();
    badgeMonitor_->stop();
    liveTicker_->stop();
}

// Lighter than stop: the trash watch stays on, and the ticker is only told that nothing is shown.
void BarContentBuilder::pause() {
    liveTicker_->setShown(false, false);
    badgeMonitor_->stop();
}

void BarContentBuilder::updateBadges() {
    badgeMonitor_->update();
}

void BarContentBuilder::forgetApp(const Platform::RunningApp& app) {
    // Entries keyed by pid have to go when the app does, since the system may reuse the number and
    // a new app could be shown with the old icon. Recent files are forgotten by bundle ID, so that
    // step is skipped for an app without one.
    iconCache_.erase(app.pid);
    iconBitmaps_->remove("pid:" + std::to_string(app.pid));
    if (app.bundleID) recentFiles_->forget(*app.bundleID);
}

void BarContentBuilder::forgetPinnedLookups() {
    pinnedLookups_.results.clear();
}

std::function<WindowSnapshot()> BarContentBuilder::snapshotMaker(const WindowEnumerator& enumerator) {
    return source_->snapshotMaker(*this, enumerator);
}

MinimizedWindowFinder* BarContentBuilder::minimizedFinder() {
    return source_->minimizedFinder();
}

void BarContentBuilder::syncIconRendering() {
    const double size = stores_.preferences.iconSize();
    // The largest scale of all screens is used, so with screens at 1 and 2 icons are drawn at 2.
    // With no screen, or none above 0, it falls back to 2.
    double scale = 0;
    for (const auto& s : services_.desktop->screens().screens())
        scale = std::max(scale, s.scale);
    if (scale <= 0) scale = 2;
    if (size == renderedIconSize_ && scale == renderScale_) return;
    renderedIconSize_ = size;
    renderScale_ = scale;
    iconBitmaps_->keepOnly({size, 48.0, 128.0}, scale);
    iconCache_.clear();
    pinnedCache_.clear();
    recentAppCache_.clear();
    stackCache_.clear();
}

void BarContentBuilder::beginLook() {
    liveUsed_.clear();
}

void BarContentBuilder::pruneThumbnails(const WindowSnapshot& snapshot) {
    // Pictures are kept only while previews are used: most cycles have none to drop.
    if (thumbnails_->count() == 0) return;
    std::set<uint32_t> onScreen;
    for (const auto& w : snapshot.windows)
        onScreen.insert(w.windowID);
    thumbnails_->prune(onScreen);
}

std::vector<BarItems> BarContentBuilder::items(const std::vector<BarCyclePlan::DisplayPlan>& plans) {
    // Last cycle's group ids are set aside and the member emptied, so that after the source has
    // run the two sets show which group icons fell out of use.
    const auto oldGroupIDs = std::move(groupIconIDs_);
    groupIconIDs_.clear();
    std::vector<BarItems> all;
    all.reserve(plans.size());
    for (const auto& plan : plans)
        all.push_back(source_->items(*this, plan));
    pruneCaches(all, oldGroupIDs);
    return all;
}

void BarContentBuilder::pruneCaches(const std::vector<BarItems>& kept,
                                    const std::set<std::string>& oldGroupIDs) {
    // Joins what all displays list before anything is dropped; pruning per display would lose
    // icons another bar still shows. If the last cycle had groups A and B and this one only B, A's
    // bitmap is removed.
    std::set<std::string> pinnedPaths;
    std::vector<RecentAppEntry> allRecents;
    for (const auto& items : kept) {
        for (const auto& item : items.pinnedItems)
            pinnedPaths.insert(item.url);
        allRecents.insert(allRecents.end(), items.recentEntries.begin(), items.recentEntries.end());
    }
    prunePinnedCache(pinnedPaths);
    for (const auto& id : oldGroupIDs)
        if (!groupIconIDs_.contains(id)) iconBitmaps_->remove(id);
    syncTrashWatch();
    pruneRecentCaches(allRecents);
}

std::vector<RecentApp> BarContentBuilder::recents(const BarItems& items) {
    return source_->recents(*this, items);
}

std::vector<BarApp> BarContentBuilder::runningApps(const BarCyclePlan::DisplayPlan& plan,
                                                   const BarItems& items, const WindowSnapshot& snapshot) {
    return source_->runningApps(*this, plan, items, snapshot);
}

// Makes one display's content in a single call. It goes to the source directly and not through
// items, so no cache is pruned by this one display's list.
BarContent BarContentBuilder::build(const BarCyclePlan::DisplayPlan& plan, const WindowSnapshot& snapshot) {
    const BarItems items = source_->items(*this, plan);
    BarContent content;
    content.pinned = items.pinned;
    content.recents = source_->recents(*this, items);
    content.stackIcon = stackIcon(content.recents);
    content.apps = source_->runningApps(*this, plan, items, snapshot);
    return content;
}

const std::map<int32_t, std::string>& BarContentBuilder::badges() const {
    return badgeMonitor_->badges();
}

void BarContentBuilder::prunePinnedCache(const std::set<std::string>& keeping) {
    for (auto it = pinnedCache_.begin(); it != pinnedCache_.end();) {
        if (keeping.contains(it->first)) {
            ++it;
            continue;
        }
        // The bitmap goes with the cache entry. erase hands back the next position, as the erased
        // iterator can no longer be advanced.
        iconBitmaps_->remove("path:" + it->first);
        it = pinnedCache_.erase(it);
    }
}

// Lists the bars that can be pinned to and picks the one to start with. A screen without a display
// id or UUID is left out of the choices and cannot supply the start.
BarContentBuilder::PinnedBarChoices BarContentBuilder::pinnedBarChoices() const {
    auto& desktop = *services_.desktop;
    const auto& ws = desktop.windowServer();
    std::vector<BarKeyRules::Display> named;
    std::vector<uint32_t> ids;
    std::map<uint32_t, std::string> uuidOf;
    for (const auto& s : desktop.screens().screens()) {
        if (!s.displayID) continue;
        const auto uuid = ws.displayUUID(*s.displayID);
        if (!uuid) continue;
        named.push_back({*uuid, s.name});
        ids.push_back(*s.displayID);
        uuidOf[*s.displayID] = *uuid;
    }
    const auto desktops = SpaceInfo::desktops(ws, ids);
    std::unordered_map<std::string, DisplayDesktops> byUUID;
    // try_emplace keeps the first entry if two displays report the same UUID.
    for (uint32_t id : ids)
        if (auto it = desktops.find(id); it != desktops.end()) byUUID.try_emplace(uuidOf[id], it->second);
    PinnedBarChoices result;
    result.choices = BarKeyRules::choices(named, byUUID);
    // Gives a key only for a known display whose current desktop is of the ordinary type; on any
    // other desktop the screen has no key.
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
    if (auto* pointer = services_.pointer) {
        const Point p = pointer->location();
        for (const auto& s : screens)
            if (s.frame.contains(p)) {
                // The first frame holding the pointer ends the search, even if that screen has no
                // key.
                pointerKey = keyOfScreen(s);
                break;
            }
    }
    const uint32_t main = ws.mainDisplay();
    for (const auto& s : screens)
        if (s.displayID && *s.displayID == main) mainKey = keyOfScreen(s);
    result.start = BarKeyRules::defaultKey(result.choices, pointerKey, mainKey);
    return result;
}
