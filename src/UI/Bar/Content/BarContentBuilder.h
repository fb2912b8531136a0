#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/Image.h"
#include "Base/Lifetime.h"
#include "Engine/Icons/LiveIconKind.h"
#include "Engine/Previews/ThumbnailProvider.h"
#include "Engine/Rules/BarCyclePlan.h"
#include "Engine/Rules/PinnedLookupCache.h"
#include "Engine/Sensing/TrashWatch.h"
#include "Model/BadgeTarget.h"
#include "Model/BarAccessory.h"
#include "Model/BarKey.h"
#include "Model/PinnedApp.h"
#include "Model/WindowSnapshot.h"
#include "Platform/Workspace.h"
#include "UI/Bar/Content/BarContent.h"
#include "UI/Bar/Parts/AppIconContent.h"
#include "UI/Bar/Parts/BarServices.h"
#include "UI/Bar/Parts/BarTrash.h"
#include "UI/Bar/PopUps/PreviewPanel.h"

class BadgeMonitor;
class BarContentSource;
class BarLooks;
class BarSet;
class BarVisibility;
class DockPanel;
class FolderListStore;
class IconBitmapCache;
class LiveIconProvider;
class LiveIconTicker;
class MinimizedWindowFinder;
class PinnedAppsStore;
class Preferences;
class RecentAppsStore;
class RecentFilesProvider;
class WindowEnumerator;

/// The stores what the bars show is read from.
struct BarContentStores {
    Preferences& preferences;
    PinnedAppsStore& pinned;
    RecentAppsStore& recents;
    FolderListStore& folders;
};

/// Builds what the bars show from its content source: pinned items and group tiles, running apps,
/// recent apps and their stack icon, the tail's items; draws every icon once per size and scale and
/// keeps the live ones (calendar, clock) current. Also the badges, the previews' content and the
/// Trash the tail's icon shows. Main thread only.
class BarContentBuilder final : public BarTrash, public AppIconContent {
  public:
    /// `bars` are the bars it draws into (live icons, badges, the Trash's icon); `looks` tells it when
    /// the bars stopped and takes the previews' snapshots; `visibility` says when every bar is hidden.
    BarContentBuilder(const BarServices& services, BarContentStores stores, const BarSet& bars,
                      BarLooks& looks, const BarVisibility& visibility,
                      std::unique_ptr<BarContentSource> source);
    ~BarContentBuilder();
    BarContentBuilder(const BarContentBuilder&) = delete;
    BarContentBuilder& operator=(const BarContentBuilder&) = delete;

    // What the content source reads through.
    const BarServices& services() const { return services_; }
    const BarContentStores& stores() const { return stores_; }
    /// This process's own ID: its icon is the app's own.
    int32_t ownPID() const { return ownPID_; }

    // Lifecycle.
    void start();
    void stop();
    /// Every bar is gone: no live icon timer and no badge reads until they are back.
    void pause();
    /// Badges are read again when they are wanted, or stop.
    void updateBadges();
    /// A quit app's icons and recent files are forgotten.
    void forgetApp(const Platform::RunningApp& app);
    /// Where pinned apps were found is looked up again (an app was installed or the list changed).
    void forgetPinnedLookups();

    /// How the bars' window snapshot is taken from the enumerator's look; the source decides.
    std::function<WindowSnapshot()> snapshotMaker(const WindowEnumerator& enumerator);
    /// Where the snapshot's minimized windows come from; none when it shows none.
    MinimizedWindowFinder* minimizedFinder() override;

    // The update cycle.
    /// Follows the icon size and the displays' scale; every drawn icon goes when either changed.
    void syncIconRendering();
    void beginLook();
    /// Drops the pictures of windows that are gone.
    void pruneThumbnails(const WindowSnapshot& snapshot);
    /// The items of each planned bar; what no bar lists any more leaves the caches.
    std::vector<BarItems> items(const std::vector<BarCyclePlan::DisplayPlan>& plans);
    std::vector<RecentApp> recents(const BarItems& items);
    std::vector<BarApp> runningApps(const BarCyclePlan::DisplayPlan& plan, const BarItems& items,
                                    const WindowSnapshot& snapshot);
    /// Everything one bar shows, in one step.
    BarContent build(const BarCyclePlan::DisplayPlan& plan, const WindowSnapshot& snapshot);
    /// Keeps the live icons' timer running for the kinds this cycle drew.
    void finishLiveLook();
    void redrawLiveIcons() override;
    /// The badges as last read.
    const std::map<int32_t, std::string>& badges() const;

    // Icons.
    Platform::ImageRef icon(int32_t pid, const std::optional<Platform::RunningApp>& app);
    Platform::ImageRef liveIcon(const std::optional<std::string>& bundleID, double pointSize);
    /// An app's icon by its bundle: live where it has a live one.
    Platform::ImageRef bundleIcon(const std::string& bundleID, const std::string& path, double pointSize);
    Platform::ImageRef stackIcon(const std::vector<RecentApp>& recents);
    /// The bitmap-cache step every bar picture goes through: one render per id, size and scale.
    Platform::ImageRef rendered(const std::string& id, double pointSize,
                                const std::function<Platform::ImageRef()>& source);
    double renderedIconSize() const { return renderedIconSize_; }
    std::vector<PinnedBarApp> pinnedBarItems(const std::optional<BarKey>& key,
                                             const std::vector<BarPlanner::PinnedItem>& items);
    std::vector<RecentApp> recentApps(const std::vector<RecentAppEntry>& entries);
    std::optional<std::string> resolvePinnedURL(const PinnedApp& app);

    /// The bars whose pinned list can be edited, and the one to preselect.
    struct PinnedBarChoices {
        std::vector<BarChoice> choices;
        std::optional<BarKey> start;
    };
    PinnedBarChoices pinnedBarChoices() const;

    // The tail and the Trash.
    /// What the tail of one bar shows and the icons of its items.
    struct AccessoryLook {
        std::vector<BarAccessory> list;
        std::map<BarAccessory, Platform::ImageRef> icons;
    };
    AccessoryLook accessoryLook(const std::string& displayUUID);
    /// The Trash as the tail's icon shows it.
    const TrashWatch& trash() const override { return trash_; }
    std::string trashFolder() const override;
    void syncTrashWatch();
    void lookAtTrash() override;

    // Badges.
    bool badgesWanted() const;
    std::vector<BadgeTarget> badgeTargets() const;
    void applyBadges(const std::map<int32_t, std::string>& badges);
    const BadgeMonitor& badgeMonitor() const { return *badgeMonitor_; }
    const LiveIconTicker& liveTicker() const { return *liveTicker_; }

    // Previews.
    PreviewContent previewContent(DockPanel& panel, int index);
    PreviewContent previewContent(const WindowSnapshot& snapshot, int32_t pid, const std::string& name,
                                  const Platform::ImageRef& icon, uint32_t displayID);
    std::vector<PreviewCard> windowCards(const WindowSnapshot& snapshot, int32_t pid,
                                         uint32_t displayID) override;
    static PreviewContent emptyPreviewContent();
    /// The windows a preview asks pictures of (`ThumbnailProvider::targets`).
    static std::vector<ThumbnailProvider::Target> thumbnailTargets(const PreviewContent& content);
    void loadThumbnails(const PreviewContent& content, double scale,
                        std::function<void(uint32_t, Platform::ImageRef)> completion);
    void syncThumbnailMemory();
    /// Reads the recent files of a hovered app ahead of its menu.
    void iconHovered(DockPanel& panel, std::optional<int> slot);
    RecentFilesProvider& recentFiles() override { return *recentFiles_; }

  private:
    /// A pinned app's name and plain rendered icon.
    struct PinnedCacheEntry {
        std::string name;
        Platform::ImageRef icon;
    };

    void makeBadgeMonitor();
    bool digitalClock() const;
    /// The live picture's stamp of an app with a live icon; empty for any other app.
    std::string liveStamp(const std::string& bundleID);
    PinnedBarApp groupItem(const std::string& groupID, const std::vector<PinnedBarApp>& members);
    RecentApp liveRecent(const RecentApp& app);
    void pruneCaches(const std::vector<BarItems>& kept, const std::set<std::string>& oldGroupIDs);
    void prunePinnedCache(const std::set<std::string>& keeping);
    void pruneRecentCaches(const std::vector<RecentAppEntry>& keeping);

    const BarServices& services_;
    const BarContentStores stores_;
    const BarSet& bars_;
    BarLooks& looks_;
    const BarVisibility& visibility_;
    const int32_t ownPID_;
    std::unique_ptr<BarContentSource> source_;
    std::unique_ptr<RecentFilesProvider> recentFiles_;
    std::unique_ptr<IconBitmapCache> iconBitmaps_;
    std::unique_ptr<ThumbnailProvider> thumbnails_;
    std::unique_ptr<LiveIconProvider> liveIcons_;
    std::unique_ptr<LiveIconTicker> liveTicker_;
    std::unique_ptr<BadgeMonitor> badgeMonitor_;
    TrashWatch trash_;
    std::unordered_map<int32_t, Platform::ImageRef> iconCache_;
    PinnedLookupCache pinnedLookups_;
    std::unordered_map<std::string, PinnedCacheEntry> pinnedCache_;
    std::set<std::string> groupIconIDs_;
    std::unordered_map<std::string, RecentApp> recentAppCache_;
    std::map<std::vector<std::string>, Platform::ImageRef> stackCache_;
    double renderedIconSize_ = 48;
    double renderScale_ = 2;
    std::set<LiveIconKind> liveUsed_;
    /// Delayed calls and hooks hold this weakly and do nothing once the builder is gone.
    Platform::Lifetime<BarContentBuilder> life_{this};
};
