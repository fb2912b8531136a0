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
#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Previews/PreviewCard.h"
#include "Engine/Rules/BarCyclePlan.h"
#include "Engine/Rules/BarPlanner.h"
#include "Engine/Sensing/FullScreenMemory.h"
#include "Engine/Sensing/HiddenAppsMemory.h"
#include "Model/BarApp.h"
#include "Model/BarKey.h"
#include "Model/DisplayInfo.h"
#include "Model/DockPlacement.h"
#include "Model/MinimizedWindowInfo.h"
#include "Model/PinnedApp.h"
#include "Model/PinnedBarApp.h"
#include "Model/RecentApp.h"
#include "Model/RecentAppEntry.h"
#include "Model/SnapPosition.h"
#include "Model/WindowInfo.h"
#include "Model/WindowSnapshot.h"
#include "Platform/RunLoop.h"
#include "Platform/Screens.h"
#include "Platform/Workspace.h"
#include "UI/Bar/Content/BarContent.h"
#include "UI/Bar/Coordinator/BarControllerServices.h"
#include "UI/Bar/Coordinator/BarSet.h"
#include "UI/Bar/Coordinator/BarsControlling.h"
#include "UI/Bar/PopUps/PreviewPanel.h"

// Components the controller holds by pointer or names in declarations.
class Bar;
class BarContentBuilder;
class BarContentSource;
class BarHiding;
class BarModel;
class BarPlacement;
class BarPositionStore;
class ChangeMonitor;
class ClickRecordStore;
class DockPanel;
class FolderListStore;
class FolderLists;
class IconActions;
class IconGlyphs;
class OpenAppsOrderStore;
class PinnedAppsStore;
class Preferences;
class RecentAppsStore;
class ShortcutsListStore;
class WindowEnumerator;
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
} // namespace Platform

/// Runs the bars: turns every window snapshot of its change monitor into one bar per display and
/// visited ordinary desktop, creates and closes their panels, fills them, places them clear of the
/// system Dock, and has them hide, reveal and fade. Two exist: the real bars and the setup flow's
/// sample bars (`sample`), which show made-up content over stores of their own.
///
/// One class spread over files by concern (BarControllerUpdate.cpp, BarControllerCreate.cpp, …) and
/// parts (UI/Bar/Actions, Content, Hiding, Placement). Main thread only.
class BarController final : public BarsControlling {
  public:
    using Services = BarControllerServices;

    /// The gate the services name, or one that is never normal.
    const OperatingModePolicy::Gate& mode() const;
    bool normalModeInForce() const { return mode().isNormal(); }
    /// The width the empty bars make room for, as the services measure it.
    double emptyTextWidth() const { return services_.emptyTextWidth ? services_.emptyTextWidth() : 0; }

    BarController(Services services, BarPositionStore& store, Preferences& preferences,
                  ClickRecordStore& clickRecords, RecentAppsStore& recentStore, PinnedAppsStore& pinnedStore,
                  std::shared_ptr<OpenAppsOrderStore> openOrderStore, bool sample,
                  std::shared_ptr<FolderListStore> folderStore,
                  std::shared_ptr<ShortcutsListStore> shortcutStore,
                  std::unique_ptr<BarContentSource> contentSource);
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
    std::shared_ptr<Bar> createSampleBar(uint32_t displayID, const Platform::ScreenInfo& screen,
                                         const BarContent& look);
    void syncLabel(Bar& bar);
    void positionPreviewLabel(Bar& bar);
    void removeLabel(Bar& bar);
    /// The sample controller runs without `start()`: its owner clears the stop flag and starts the pulse.
    void startSample();

    /// Every bar's panel and label take the stored glass setting.
    void syncGlass();

    // What the bars show.
    BarContentBuilder& content() { return *content_; }
    const BarContentBuilder& content() const { return *content_; }

    /// What a person does to the icons: clicks, menus, drops and the Trash.
    IconActions& actions() { return *actions_; }
    const IconActions& actions() const { return *actions_; }
    /// The item lists: groups, folders and the Shortcuts list.
    FolderLists& folders() { return *folders_; }
    const FolderLists& folders() const { return *folders_; }
    // What the icon actions read and tell of the update cycle.
    void forgetHidden(int32_t pid) { hiddenMemory.kept.erase(pid); }
    bool isFullScreen(int32_t pid, uint32_t displayID) const;

    // The parts.
    BarPlacement& placement() { return *placement_; }
    const BarPlacement& placement() const { return *placement_; }
    /// Auto-hide, fading and the shortcut that hides every bar.
    BarHiding& hiding() { return *hiding_; }
    const BarHiding& hiding() const { return *hiding_; }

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

    /// Every bar, by display.
    BarSet& bars() { return bars_; }
    const BarSet& bars() const { return bars_; }

  private:
    /// The tests' one way to the state no part shows (tests/UI/Bar/BarControllerProbe.h).
    friend struct BarControllerProbe;

    // Construction, in order: the list stores, the look's stages, the change monitor, the probe
    // the placement reads (Dock display) and the app observers.
    void makeStores(std::shared_ptr<OpenAppsOrderStore> openOrderStore,
                    std::shared_ptr<FolderListStore> folderStore,
                    std::shared_ptr<ShortcutsListStore> shortcutStore);
    void makeSnapshotPipeline();
    void makeChangeMonitor();
    void makeProbes();

    /// What one display's bar shows in this cycle, built before any bar is touched.
    struct DisplayContent {
        BarCyclePlan::DisplayPlan plan;
        BarItems items;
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
    /// Declared before the bars so that it outlives them: a bar's last slide still asks it for a look.
    std::unique_ptr<BarHiding> hiding_;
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
    BarSet bars_;
    std::unique_ptr<BarContentBuilder> content_;
    HiddenAppsMemory hiddenMemory;
    FullScreenMemory fullScreenMemory;
    std::unique_ptr<WindowEnumerator> enumerator;
    bool isApplying = false;
    std::optional<Platform::ObserverToken> pinnedObserver;
    uint64_t lastFullScreenSignature = 0;
    std::unordered_map<uint32_t, std::unordered_set<int32_t>> fullScreenByDisplay;
    const bool isSample;
    std::optional<Platform::ObserverToken> terminateObserver;
    std::vector<Platform::ObserverToken> hideObservers;
    std::optional<Platform::ObserverToken> launchObserver;

    std::unique_ptr<IconActions> actions_;
    std::unique_ptr<FolderLists> folders_;

    /// Declared last so it ends first.
    Platform::Lifetime<BarController> life_{this};
};
