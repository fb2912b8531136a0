#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"
#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Engine/Actions/GlobalHotKey.h"
#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Icons/LiveIconKind.h"
#include "Engine/Icons/LiveIconTicker.h"
#include "Engine/Previews/PreviewCard.h"
#include "Engine/Rules/BarCyclePlan.h"
#include "Engine/Rules/BarDropAction.h"
#include "Engine/Rules/BarPlanner.h"
#include "Engine/Rules/ClickAction.h"
#include "Engine/Rules/DownloadsFolder.h"
#include "Engine/Rules/PinnedLookupCache.h"
#include "Engine/Sensing/FullScreenMemory.h"
#include "Engine/Sensing/HiddenAppsMemory.h"
#include "Engine/Sensing/TrashWatch.h"
#include "Model/BadgeTarget.h"
#include "Model/BarAccessory.h"
#include "Model/BarApp.h"
#include "Model/BarKey.h"
#include "Model/BarPanelLayout.h"
#include "Model/DisplayInfo.h"
#include "Model/DockPlacement.h"
#include "Model/MinimizedWindowInfo.h"
#include "Model/PinnedApp.h"
#include "Model/PinnedBarApp.h"
#include "Model/RecentApp.h"
#include "Model/RecentAppEntry.h"
#include "Model/ShortcutEntry.h"
#include "Model/SnapPosition.h"
#include "Model/WindowInfo.h"
#include "Model/WindowSnapshot.h"
#include "Platform/RunLoop.h"
#include "Platform/Screens.h"
#include "Platform/Workspace.h"
#include "UI/Bar/BarListKind.h"
#include "UI/Bar/Coordinator/BarControllerServices.h"
#include "UI/Bar/Coordinator/BarSet.h"
#include "UI/Bar/Coordinator/BarsControlling.h"
#include "UI/Bar/ListPanelItem.h"
#include "UI/Bar/PreviewPanel.h"

// Components the controller holds by pointer or names in declarations.
class BadgeMonitor;
class Bar;
class BarModel;
class BarPlacement;
class BarPositionStore;
class ChangeMonitor;
class ClickRecordStore;
class DockPanel;
class FolderListStore;

class IconBitmapCache;
class IconGlyphs;
class IconMenuTarget;
class LiveIconProvider;
class MinimizedWindowFinder;
class OpenAppsOrderStore;
class PinnedAppsStore;
class PointerWatcher;
class Preferences;
class RealWindowFilter;
class RecentAppsStore;
class RecentFilesProvider;
class ShortcutNotice;
class ShortcutsListStore;
class SmallIconCache;
class ThumbnailProvider;
class WindowActivator;
class WindowEnumerator;
struct IconMenuItem;
struct IconMenuAction;
struct ListContent;
namespace Platform {
class AlertPresenter;
class Animator;
class Clock;
class Desktop;
class FileSystem;
class MenuPresenter;
class PanelHost;
class Pointer;
class RunLoop;
class SystemIcons;
struct MenuSpec;
} // namespace Platform

/// Runs the bars: turns every window snapshot of its change monitor into one bar per display and
/// visited ordinary desktop, creates and closes their panels, fills them, places them clear of the
/// system Dock, and hides, reveals and fades them. Two exist: the real bars and the setup flow's
/// sample bars (`sample`), which show made-up content over stores of their own.
///
/// One class spread over files by concern (BarControllerUpdate.cpp, BarControllerPlacement.cpp,
/// BarControllerHiding.cpp, BarControllerContents.cpp, BarControllerClicks.cpp, …). Main thread only.
class BarController final : public BarsControlling {
  public:
    using Services = BarControllerServices;

    /// The gate the services name, or one that is never normal.
    const OperatingModePolicy::Gate& mode() const;
    bool normalModeInForce() const { return mode().isNormal(); }
    /// The width the empty bars make room for, as the services measure it.
    double emptyTextWidth() const { return services_.emptyTextWidth ? services_.emptyTextWidth() : 0; }

    /// One folder's list as last read, for its pop-up.
    struct FolderRead {
        enum class State { loading, denied, ready };
        State state = State::loading;
        std::vector<DownloadsFolder::Entry> entries;
        std::vector<ListPanelItem> items;
        std::string name;
        double readAt = 0; // uptime of the last completed read
        bool reading = false;
    };

    /// The rows of the Shortcuts list: one per entry that got a row, then "Add Shortcut…".
    struct ShortcutRows {
        std::vector<ShortcutEntry> entries;
        std::vector<ListPanelItem> items;
    };

    /// What the tail of one bar shows and the icons of its items.
    struct AccessoryLook {
        std::vector<BarAccessory> list;
        std::map<BarAccessory, Platform::ImageRef> icons;
    };

    /// A pinned app's name and plain rendered icon.
    struct PinnedCacheEntry {
        std::string name;
        Platform::ImageRef icon;
    };

    /// The bars whose pinned list can be edited, and the one to preselect.
    struct PinnedBarChoices {
        std::vector<BarChoice> choices;
        std::optional<BarKey> start;
    };

    BarController(Services services, BarPositionStore& store, Preferences& preferences,
                  ClickRecordStore& clickRecords, RecentAppsStore& recentStore, PinnedAppsStore& pinnedStore,
                  std::shared_ptr<OpenAppsOrderStore> openOrderStore, bool sample,
                  std::shared_ptr<FolderListStore> folderStore,
                  std::shared_ptr<ShortcutsListStore> shortcutStore);
    ~BarController() override;
    BarController(const BarController&) = delete;
    BarController& operator=(const BarController&) = delete;

    // Lifecycle.
    void start() override;
    void stop() override;
    void operatingModeChanged();
    /// Unless stopped: a forced poll of the change monitor (screens unchanged).
    void forcePoll();

    // Update cycle.
    void apply(const WindowSnapshot& snapshot, bool screensChanged);
    std::vector<uint32_t> displaysNeedingBars(const std::vector<DisplayInfo>& displays) const;
    void syncIconRendering();
    void updateHiddenMemory(const WindowSnapshot& snapshot, const std::vector<uint32_t>& wanted,
                            const std::unordered_map<uint32_t, DisplayDesktops>& desktops);
    void update(Bar& bar, const std::vector<BarApp>& apps, const std::vector<PinnedBarApp>& pinned,
                const std::vector<RecentApp>& recents, const Platform::ImageRef& stackIcon,
                const Platform::ScreenInfo& screen);
    void removeBar(Bar& bar, uint32_t display);
    void observeTerminations();

    // Bar creation.
    std::shared_ptr<Bar> createBar(uint32_t displayID, const Platform::ScreenInfo& screen,
                                   const std::vector<BarApp>& apps, const std::vector<PinnedBarApp>& pinned,
                                   const std::optional<BarKey>& key, const std::vector<RecentApp>& recents,
                                   const Platform::ImageRef& stackIcon);
    /// Connects every hook of a new bar's panel to this controller (weakly).
    void connectHooks(Bar& bar);

    // Sample bars.
    void applySample(const WindowSnapshot& snapshot, bool screensChanged);
    /// The made-up content of every sample bar.
    struct SampleLook {
        std::vector<BarApp> apps;
        std::vector<PinnedBarApp> pinned;
        std::vector<RecentApp> recents;
        Platform::ImageRef stackIcon;
    };
    SampleLook sampleLook();
    std::shared_ptr<Bar> createSampleBar(uint32_t displayID, const Platform::ScreenInfo& screen,
                                         const SampleLook& look);
    void syncLabel(Bar& bar);
    void positionPreviewLabel(Bar& bar);
    void removeLabel(Bar& bar);
    /// The sample controller runs without `start()`: its owner clears the stop flag and starts the pulse.
    void startSample();

    // Hiding, auto-hide and fade.
    void pointerTick();
    void requestPointerEvaluation();
    BarPanelLayout desiredLayout(Bar& bar, const Platform::ScreenInfo& screen);
    bool isSharedEdge(const Bar& bar, const Platform::ScreenInfo& screen) const;
    bool isCovered(const Bar& bar, const Platform::ScreenInfo& screen) const;
    bool refreshFrontWindows();
    void scheduleDeadline(std::optional<double> deadline, double now);
    void setFaded(Bar& bar, bool faded);
    bool fadeUntilHovered() const;
    void applyBehavior();
    void syncGlass();
    bool applyShortcut();
    void setAllBarsHidden(bool hidden);
    /// While paused (the shortcut is being recorded) the bars' own shortcut is off.
    void setShortcutPaused(bool paused) { shortcutPaused = paused; }

    // Bar contents.
    std::vector<BarPlanner::PinnedItem> currentPinnedItems(const std::optional<BarKey>& key,
                                                           const std::unordered_set<int32_t>& windowPIDsHere,
                                                           const std::unordered_set<int32_t>& hiddenHere);
    std::vector<PinnedBarApp> pinnedBarItems(const std::optional<BarKey>& key,
                                             const std::vector<BarPlanner::PinnedItem>& items);
    PinnedBarApp groupItem(const std::string& groupID, const std::vector<PinnedBarApp>& members);
    std::vector<RecentAppEntry> recentEntries(const std::set<std::string>& excluding);
    std::vector<RecentApp> recentApps(const std::vector<RecentAppEntry>& entries);
    RecentApp liveRecent(const RecentApp& app);
    std::vector<BarApp> barApps(uint32_t displayID, const WindowSnapshot& snapshot, bool forceEmpty,
                                const std::vector<BarPlanner::PinnedItem>& excludingPinned,
                                const std::unordered_set<int32_t>& hiddenHere);
    void prunePinnedCache(const std::set<std::string>& keeping);
    void pruneRecentCaches(const std::vector<RecentAppEntry>& keeping);
    PinnedBarChoices pinnedBarChoices() const;
    std::optional<std::string> resolvePinnedURL(const PinnedApp& app);

    // Item icons and live icons.
    Platform::ImageRef icon(int32_t pid, const std::optional<Platform::RunningApp>& app);
    Platform::ImageRef liveIcon(const std::optional<std::string>& bundleID, double pointSize);
    Platform::ImageRef stackIcon(const std::vector<RecentApp>& recents);
    void finishLiveLook();
    void redrawLiveIcons();
    /// The bitmap-cache step every bar picture goes through: one render per id, size and scale.
    Platform::ImageRef rendered(const std::string& id, double pointSize,
                                const std::function<Platform::ImageRef()>& source);

    // Tail items and the Trash.
    AccessoryLook accessoryLook(const std::string& displayUUID);
    void syncTrashTimer();
    void lookAtTrash();
    std::string trashFolder() const;

    // Badges.
    bool badgesWanted() const;
    std::vector<BadgeTarget> badgeTargets() const;
    void applyBadges(const std::map<int32_t, std::string>& badges);

    // Preview content.
    PreviewContent previewContent(DockPanel& panel, int index);
    PreviewContent previewContent(const WindowSnapshot& snapshot, int32_t pid, const std::string& name,
                                  const Platform::ImageRef& icon, uint32_t displayID);
    void syncThumbnailMemory();
    void iconHovered(DockPanel& panel, std::optional<int> slot);

    // Icon clicks (the actions' files).
    void handleIconClick(DockPanel& panel, int index);
    void handleClick(DockPanel& panel, int32_t pid, bool isPinned);
    void reopenApp(int32_t pid, bool hasAnyWindow);
    void launchApp(const std::string& appPath, const std::optional<std::string>& bundleID);
    /// Opens items with `appPath`, or each with its default app; when nothing could open them, an
    /// alert says so.
    void openItems(const std::vector<std::string>& urls, const std::optional<std::string>& appPath);
    /// Shows an item in the file manager; when none can, an alert says so.
    void revealItem(const std::string& path);
    /// Unhides and activates a running app, forgets it among the hidden ones kept on bars, and
    /// raises its windows on `displayID` once they are back.
    void unhideApp(int32_t pid, uint32_t displayID);
    void raiseAfterUnhide(int32_t pid, uint32_t displayID, int attempt);
    void bringOwnWindowsForward(const std::vector<uint32_t>& ids);
    void bringWindowForward(int32_t pid, const PreviewCard& card);
    void execute(const ClickAction& action, int32_t pid, const std::vector<WindowInfo>& appWindows,
                 const std::vector<MinimizedWindowInfo>& minimized, bool trusted);

    // Icon menus.
    void showIconMenu(DockPanel& panel, int index, Point screenPoint);
    void showRecentMenu(const RecentApp& app, Point screenPoint, DockPanel& panel);
    Platform::MenuSpec makeMenu(const std::vector<IconMenuItem>& items, IconMenuTarget& target,
                                const std::function<void(const IconMenuAction&)>& perform);
    bool confirmForceQuit(const std::string& name);
    /// The panel as its bar holds it, for actions that run later; empty for a panel of no bar.
    std::weak_ptr<DockPanel> weakPanel(DockPanel& panel);

    // Drops.
    bool handleDrop(const BarDropAction& action, DockPanel& panel);
    bool pinApps(const std::vector<std::pair<std::optional<std::string>, std::string>>& apps, int insertAt,
                 const std::vector<std::string>& shownIDs, const std::optional<BarKey>& key);
    bool moveToTrash(const std::vector<std::string>& urls);

    // Trash menu.
    void showTrashMenu(DockPanel& panel, int index);
    void confirmAndEmptyTrash();
    void emptyTrash();

    // List pop-ups and folder reads.
    std::optional<ListContent> listContent(const BarListKind& kind, DockPanel& panel);
    void listPicked(const BarListKind& kind, int row, DockPanel& panel);
    std::pair<std::optional<std::string>, std::vector<ListPanelItem>> folderContent(const std::string& path,
                                                                                    DockPanel& panel);
    void startFolderRead(const std::string& path, DockPanel* panel, double minAge);
    /// Opens what row `row` stands for; with a panel, the row as that panel showed it.
    void folderPicked(const std::string& path, int row, const DockPanel* panel = nullptr);
    void syncFolderPrefetch();

    // Shortcuts list.
    /// Reads only the file system and the icon cache, so it may run off the main thread.
    static ShortcutRows makeShortcutRows(const std::vector<ShortcutEntry>& entries,
                                         const Platform::FileSystem& fs, SmallIconCache& icons);
    void runShortcut(const ShortcutEntry& entry, DockPanel& panel);
    void openApp(const std::string& path);
    void loadAppleShortcutChoices();
    void popAddShortcutMenu(DockPanel& panel, int row);

    // Folder and group menus.
    void showFolderMenu(DockPanel& panel, int index, const std::string& path);
    void showGroupMenu(DockPanel& panel, int index, const PinnedBarApp& group);
    void askGroupName(const std::string& groupID, const std::string& current);

    // The parts.
    BarPlacement& placement() { return *placement_; }
    const BarPlacement& placement() const { return *placement_; }

    // The shared things every concern of the bars reaches.
    const Services& services() const { return services_; }
    Preferences& preferences() const { return preferences_; }
    PinnedAppsStore& pinnedStore() const { return pinnedStore_; }
    RecentAppsStore& recentStore() const { return recentStore_; }
    OpenAppsOrderStore& openOrderStore() const { return *openOrderStore_; }
    FolderListStore& folderStore() const { return *folderStore_; }
    ShortcutsListStore& shortcutStore() const { return *shortcutStore_; }
    /// The change monitor that feeds `apply`.
    ChangeMonitor& monitor() const { return *monitor_; }
    /// A fresh snapshot through the controller's own pipeline.
    WindowSnapshot makeSnapshot() const { return makeSnapshot_(); }
    bool isStopped() const { return isStopped_; }
    /// This process's own ID: its windows are never the bars' items.
    int32_t ownPID() const { return ownPID_; }
    /// Delayed calls and hooks hold this weakly and do nothing once the controller is gone.
    const Platform::Lifetime<BarController>& life() const { return life_; }

    // Hooks the owner sets.
    void setOnOpenScreenRecordingHelp(std::function<void()> hook) {
        onOpenScreenRecordingHelp_ = std::move(hook);
    }
    const std::function<void()>& onOpenScreenRecordingHelp() const { return onOpenScreenRecordingHelp_; }
    void setOnOpenTavrelinSettings(std::function<void()> hook) { onOpenTavrelinSettings_ = std::move(hook); }
    const std::function<void()>& onOpenTavrelinSettings() const { return onOpenTavrelinSettings_; }
    /// Whether Option (Alt) is held as an icon menu opens; the keyboard's state when unset.
    void setOptionHeld(std::function<bool()> probe) { optionHeld_ = std::move(probe); }
    const std::function<bool()>& optionHeld() const { return optionHeld_; }

    // Fields of the concerns not yet in parts of their own.
    std::map<std::string, FolderRead> folderReads;
    std::map<std::string, std::shared_ptr<void>> folderWatchers;
    std::optional<ShortcutRows> shortcutRows;
    std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> appleShortcutChoices;
    /// The message beside a bar (a shortcut that failed); made on first use.
    std::unique_ptr<ShortcutNotice> notice;
    std::unique_ptr<ThumbnailProvider> thumbnails;
    std::unique_ptr<BadgeMonitor> badgeMonitor;
    std::unique_ptr<LiveIconProvider> liveIcons;
    std::unique_ptr<LiveIconTicker> liveTicker;
    /// Small icons of the list rows; made on first use.
    std::shared_ptr<SmallIconCache> smallIcons;
    /// Carries out the clicks' raises and minimizes; made on the first click.
    std::unique_ptr<WindowActivator> activator;

    /// Every bar, by display.
    BarSet& bars() { return bars_; }
    const BarSet& bars() const { return bars_; }
    /// The Trash as the tail's icon shows it.
    const TrashWatch& trash() const { return trash_; }

  private:
    /// The tests' one way to the state no part shows (tests/UI/Bar/BarControllerProbe.h).
    friend struct BarControllerProbe;

    // Construction, in order: the list stores, the look's stages, the change monitor, the probes
    // the placement and hiding read (Dock display, front windows) and the app observers.
    void makeStores(std::shared_ptr<OpenAppsOrderStore> openOrderStore,
                    std::shared_ptr<FolderListStore> folderStore,
                    std::shared_ptr<ShortcutsListStore> shortcutStore);
    void makeSnapshotPipeline();
    void makeChangeMonitor();
    void makeProbes();

    /// What one display's bar shows in this cycle, built before any bar is touched.
    struct DisplayContent {
        BarCyclePlan::DisplayPlan plan;
        std::vector<BarPlanner::PinnedItem> pinnedItems;
        std::vector<PinnedBarApp> pinned;
        std::vector<RecentAppEntry> recentEntries;
    };

    // The update cycle's steps, in order.
    void applyLook(const WindowSnapshot& snapshot, bool screensChanged);
    void beginCycle(const WindowSnapshot& snapshot);
    /// The desktops of every display; the pinned store's keys are migrated to them on the way.
    std::unordered_map<uint32_t, DisplayDesktops> cycleDesktops(const WindowSnapshot& snapshot);
    std::vector<DisplayContent> buildContents(const std::vector<BarCyclePlan::DisplayPlan>& plans);
    void writeDisplay(const DisplayContent& content, const WindowSnapshot& snapshot, bool screensChanged);
    void endCycle(const WindowSnapshot& snapshot);

    Services services_;
    std::unique_ptr<BarPlacement> placement_;
    Preferences& preferences_;
    PinnedAppsStore& pinnedStore_;
    RecentAppsStore& recentStore_;
    std::shared_ptr<OpenAppsOrderStore> openOrderStore_;
    std::shared_ptr<FolderListStore> folderStore_;
    std::shared_ptr<ShortcutsListStore> shortcutStore_;
    std::unique_ptr<ChangeMonitor> monitor_;
    std::function<WindowSnapshot()> makeSnapshot_;
    bool isStopped_ = false;
    int32_t ownPID_ = 0;
    std::function<void()> onOpenScreenRecordingHelp_;
    std::function<void()> onOpenTavrelinSettings_;
    std::function<bool()> optionHeld_;
    BarSet bars_;
    TrashWatch trash_;
    HiddenAppsMemory hiddenMemory;
    FullScreenMemory fullScreenMemory;
    std::unique_ptr<WindowEnumerator> enumerator;
    std::unique_ptr<GlobalHotKey> hotKey;
    bool allBarsHidden = false;
    bool isApplying = false;
    std::unique_ptr<RecentFilesProvider> recentFiles;
    std::unique_ptr<IconBitmapCache> iconBitmaps;
    std::unordered_map<int32_t, Platform::ImageRef> iconCache;
    PinnedLookupCache pinnedLookups;
    bool loadingAppleShortcutChoices = false;
    bool makingShortcutItems = false;
    /// Folders that changed while being read or right after: read again once that is done.
    std::set<std::string> folderRereadQueued;
    std::unique_ptr<PointerWatcher> watcher; // created on first use
    Platform::ScopedCancellable deadlineTimer;
    bool evaluationQueued = false;
    ClickRecordStore& clickRecords;
    std::optional<Platform::ObserverToken> pinnedObserver;
    std::optional<Platform::ObserverToken> folderObserver;
    uint64_t lastFullScreenSignature = 0;
    std::unordered_map<uint32_t, std::unordered_set<int32_t>> fullScreenByDisplay;
    std::unique_ptr<RealWindowFilter> windowFilter;
    std::unique_ptr<MinimizedWindowFinder> minimizedFinder;
    const bool isSample;
    /// Frames (y down) of the frontmost app's windows.
    std::function<std::vector<Rect>()> frontAppWindowsProvider;
    std::unique_ptr<GlobalHotKey::Router> ownHotKeyRouter;
    bool shortcutPaused = false;
    double renderedIconSize = 48;
    double renderScale = 2;
    std::set<LiveIconKind> liveUsed;
    std::optional<Platform::ObserverToken> terminateObserver;
    std::vector<Platform::ObserverToken> hideObservers;
    std::optional<Platform::ObserverToken> launchObserver;
    std::unordered_map<std::string, PinnedCacheEntry> pinnedCache;
    std::set<std::string> groupIconIDs;
    std::optional<Platform::ObserverToken> shortcutObserver;
    std::set<std::string> watchingFolders;
    /// What each panel's open folder list shows, by panel and folder: picks resolve against it.
    std::map<std::pair<const DockPanel*, std::string>, FolderRead> shownFolderLists;
    std::unordered_map<std::string, RecentApp> recentAppCache;
    std::map<std::vector<std::string>, Platform::ImageRef> stackCache;
    std::vector<Rect> frontAppWindowFramesCG;

    /// Declared last so it ends first.
    Platform::Lifetime<BarController> life_{this};
};
