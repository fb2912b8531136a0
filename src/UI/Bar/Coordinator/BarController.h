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
#include "Model/WindowSnapshot.h"
#include "Platform/RunLoop.h"
#include "Platform/Screens.h"
#include "UI/Bar/Coordinator/BarsControlling.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarServices.h"
#include "UI/Bar/Parts/BarSet.h"
#include "UI/Bar/Parts/BarStores.h"

// Components the controller holds by pointer or names in declarations.
class Bar;
class BarContentBuilder;
class BarContentSource;
class BarCycle;
class BarHiding;
class BarPlacement;
class ChangeMonitor;
class FolderLists;
class IconActions;
class WindowEnumerator;

/// Runs the bars: hands every window snapshot of its change monitor to its cycle, which makes,
/// fills and closes the bars' panels; places them clear of the system Dock, and has them hide, reveal
/// and fade. Two exist, told apart by their content source and the cycle it gives: the user's
/// bars and the setup flow's sample bars, which show made-up content over stores of their own.
///
/// Composes parts (UI/Bar/Actions, Content, Hiding, Placement, Coordinator's cycles). Main thread only.
class BarController final : public BarsControlling, public BarLooks {
  public:
    using Services = BarServices;

    BarController(Services services, BarStores stores, std::unique_ptr<BarContentSource> contentSource);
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

    /// How the looks become bars, and what else the bars follow; given by the content source.
    BarCycle& cycle() const { return *cycle_; }
    /// For bars that only show: the change monitor alone, without the stores, lists and shortcut
    /// `start()` follows; the owner takes the first look once it has placed them.
    void startShowing();

    /// Every bar's panel and label take the stored glass setting.
    void syncGlass();

    // What the bars show.
    BarContentBuilder& content() const { return *content_; }

    /// What a person does to the icons: clicks, menus, drops and the Trash.
    IconActions& actions() const { return *actions_; }
    /// The item lists: groups, folders and the Shortcuts list.
    FolderLists& folders() const { return *folders_; }
    // The parts.
    BarPlacement& placement() const { return *placement_; }
    /// Auto-hide, fading and the shortcut that hides every bar.
    BarHiding& hiding() const { return *hiding_; }

    // The shared things every concern of the bars reaches.
    const Services& services() const { return services_; }
    Preferences& preferences() const { return stores_.preferences; }
    PinnedAppsStore& pinnedStore() const { return stores_.pinned; }
    RecentAppsStore& recentStore() const { return stores_.recents; }
    OpenAppsOrderStore& openOrderStore() const { return *stores_.openOrder; }
    FolderListStore& folderStore() const { return *stores_.folders; }
    ShortcutsListStore& shortcutStore() const { return *stores_.shortcuts; }
    /// The change monitor that feeds `apply`.
    ChangeMonitor& monitor() const { return *monitor_; }
    /// A fresh snapshot through the controller's own pipeline.
    WindowSnapshot makeSnapshot() const override { return makeSnapshot_(); }
    bool isStopped() const override { return isStopped_; }
    void lookNow() override { forcePoll(); }
    void barChanged(Bar& bar) override;
    void pointerActive() override;
    void lookAfresh() override;
    void barsAway() override;
    void noteWork() override;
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

    // Construction, in order: the list stores, the icons' actions and item lists, the look's stages,
    // the change monitor, the probe the placement reads (Dock display) and what the cycle follows.
    void makeStores();
    void makeActions();
    void makeSnapshotPipeline();
    void makeChangeMonitor();
    void makeProbes();
    /// The bar set's way to close a bar's panel and what stands beside it.
    void removeBar(Bar& bar, uint32_t display);

    Services services_;
    BarStores stores_;
    std::unique_ptr<BarPlacement> placement_;
    /// Declared before the bars so that it outlives them: a bar's last slide still asks it for a look.
    std::unique_ptr<BarHiding> hiding_;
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
    bool isApplying = false;
    std::optional<Platform::ObserverToken> pinnedObserver;

    std::unique_ptr<IconActions> actions_;
    std::unique_ptr<FolderLists> folders_;

    /// Declared last so it ends first.
    Platform::Lifetime<BarController> life_{this};
};
