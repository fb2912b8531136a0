#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"
#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Engine/Actions/GlobalHotKey.h"
#include "Engine/Actions/OperatingModePolicy.h"
#include "Model/BarApp.h"
#include "Model/BarKey.h"
#include "Model/BarPanelLayout.h"
#include "Model/PinnedBarApp.h"
#include "Model/RecentApp.h"
#include "Model/WindowSnapshot.h"
#include "Platform/RunLoop.h"
#include "Platform/Screens.h"
#include "UI/Bar/Coordinator/BarControllerServices.h"
#include "UI/Bar/Coordinator/BarSet.h"
#include "UI/Bar/Coordinator/BarsControlling.h"

// Components the controller holds by pointer or names in declarations.
class Bar;
class BarContentBuilder;
class BarContentSource;
class BarCycle;
class BarPlacement;
class BarPositionStore;
class ChangeMonitor;
class ClickRecordStore;
class FolderListStore;
class FolderLists;
class IconActions;
class OpenAppsOrderStore;
class PinnedAppsStore;
class PointerWatcher;
class Preferences;
class RecentAppsStore;
class ShortcutsListStore;
class WindowEnumerator;

/// Runs the bars: hands every window snapshot of its change monitor to its cycle, which makes,
/// fills and closes the bars' panels; places them clear of the system Dock, and hides, reveals and
/// fades them. Two exist, told apart by their content source and the cycle it gives: the user's
/// bars and the setup flow's sample bars, which show made-up content over stores of their own.
///
/// Composes parts (UI/Bar/Actions, Content, Placement, Coordinator's cycles). Main thread only.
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
                  std::shared_ptr<OpenAppsOrderStore> openOrderStore,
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
    /// Writes one bar's model and keeps it placed.
    void update(Bar& bar, const std::vector<BarApp>& apps, const std::vector<PinnedBarApp>& pinned,
                const std::vector<RecentApp>& recents, const Platform::ImageRef& stackIcon,
                const Platform::ScreenInfo& screen);

    // Bar creation: a user's bar, its panel's hooks connected to this controller (weakly).
    std::shared_ptr<Bar> createBar(uint32_t displayID, const Platform::ScreenInfo& screen,
                                   const std::vector<BarApp>& apps, const std::vector<PinnedBarApp>& pinned,
                                   const std::optional<BarKey>& key, const std::vector<RecentApp>& recents,
                                   const Platform::ImageRef& stackIcon);
    /// How the looks become bars, and what else the bars follow; given by the content source.
    BarCycle& cycle() const { return *cycle_; }
    /// For bars that only show: the change monitor alone, without the stores, lists and shortcut
    /// `start()` follows; the owner takes the first look once it has placed them.
    void startShowing();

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

    // What the bars show.
    BarContentBuilder& content() const { return *content_; }
    /// Every bar is hidden by the shortcut.
    bool barsHidden() const { return allBarsHidden; }

    /// What a person does to the icons: clicks, menus, drops and the Trash.
    IconActions& actions() const { return *actions_; }
    /// The item lists: groups, folders and the Shortcuts list.
    FolderLists& folders() const { return *folders_; }
    // The parts.
    BarPlacement& placement() const { return *placement_; }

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
    /// The tests' one way to the state no part shows (tests/UI/Bar/Coordinator/BarControllerProbe.h).
    friend struct BarControllerProbe;

    // Construction, in order: the list stores, the look's stages, the change monitor, the probes
    // the placement and hiding read (Dock display, front windows) and the app observers.
    void makeStores(std::shared_ptr<OpenAppsOrderStore> openOrderStore,
                    std::shared_ptr<FolderListStore> folderStore,
                    std::shared_ptr<ShortcutsListStore> shortcutStore);
    void makeSnapshotPipeline();
    void makeChangeMonitor();
    void makeProbes();
    /// The bar set's way to close a bar's panel and what stands beside it.
    void removeBar(Bar& bar, uint32_t display);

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
    /// Before the bars: closing a bar tells it.
    std::unique_ptr<BarCycle> cycle_;
    BarSet bars_;
    std::unique_ptr<BarContentBuilder> content_;
    std::unique_ptr<WindowEnumerator> enumerator;
    std::unique_ptr<GlobalHotKey> hotKey;
    bool allBarsHidden = false;
    bool isApplying = false;
    std::unique_ptr<PointerWatcher> watcher; // created on first use
    Platform::ScopedCancellable deadlineTimer;
    bool evaluationQueued = false;
    std::optional<Platform::ObserverToken> pinnedObserver;
    /// Frames (y down) of the frontmost app's windows.
    std::function<std::vector<Rect>()> frontAppWindowsProvider;
    std::unique_ptr<GlobalHotKey::Router> ownHotKeyRouter;
    bool shortcutPaused = false;
    std::vector<Rect> frontAppWindowFramesCG;

    std::unique_ptr<IconActions> actions_;
    std::unique_ptr<FolderLists> folders_;

    /// Declared last so it ends first.
    Platform::Lifetime<BarController> life_{this};
};
