#include "UI/Bar/Coordinator/BarController.h"

#include <any>

#include "Engine/Actions/GlobalHotKey.h"
#include "Engine/Actions/RecentFilesProvider.h"
#include "Engine/Icons/IconBitmapCache.h"
#include "Engine/Icons/LiveIconProvider.h"
#include "Engine/Icons/LiveIconTicker.h"
#include "Engine/Previews/ThumbnailProvider.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/AXObserverHub.h"
#include "Engine/Sensing/BadgeMonitor.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Engine/Sensing/MinimizedWindowFinder.h"
#include "Engine/Sensing/RealWindowFilter.h"
#include "Engine/Sensing/SnapshotPipeline.h"
#include "Engine/Sensing/WindowEnumerator.h"
#include "Platform/Desktop.h"
#include "Platform/Support/NotificationCenter.h"
#include "Settings/FolderListStore.h"
#include "Settings/OpenAppsOrderStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Bar.h"
#include "UI/Bar/BarControllerParts.h"
#include "UI/Bar/BarModel.h"
#include "UI/Bar/DockPanel.h"
#include "UI/Bar/Placement/PointerWatcher.h"

BarController::BarController(Services services, BarPositionStore& positionStore, Preferences& preferences,
                             ClickRecordStore& clickRecordStore, RecentAppsStore& recentStore,
                             PinnedAppsStore& pinnedStore, std::shared_ptr<OpenAppsOrderStore> openOrderStore,
                             bool sample, std::shared_ptr<FolderListStore> folderStore,
                             std::shared_ptr<ShortcutsListStore> shortcutStore)
    : services_(std::move(services)), placement_(std::make_unique<BarPlacement>(*this, positionStore)),
      preferences_(preferences), pinnedStore_(pinnedStore), recentStore_(recentStore),
      bars_([this](Bar& bar, uint32_t display) { removeBar(bar, display); }),
      trash_(
          *services_.loop, services_.fileSystem, [this] { return trashFolder(); },
          [this](const std::string& path, std::function<void()> onChange, std::function<void()> onGone) {
              return BarControllerParts::watchFolder(*this, path, std::move(onChange), std::move(onGone));
          }),
      isSample(sample), actions_(std::make_unique<IconActions>(*this, clickRecordStore)),
      folders_(std::make_unique<FolderLists>(*this)) {
    auto& desktop = *services_.desktop;
    auto& loop = *services_.loop;
    auto& clock = *services_.clock;
    ownPID_ = desktop.workspace().ownProcessID();
    if (!services_.hotKeyRouter) {
        ownHotKeyRouter = std::make_unique<GlobalHotKey::Router>(desktop.hotKeys());
        services_.hotKeyRouter = ownHotKeyRouter.get();
    }
    hotKey = std::make_unique<GlobalHotKey>(loop, *services_.hotKeyRouter);
    recentFiles = RecentFilesProvider::make(loop, clock, services_.home, desktop.appBundles(),
                                            desktop.recentDocuments());
    iconBitmaps = std::make_unique<IconBitmapCache>();
    thumbnails = std::make_unique<ThumbnailProvider>(desktop.screenCapture(), loop, clock);
    BarControllerParts::makeIconComponents(*this);

    makeStores(std::move(openOrderStore), std::move(folderStore), std::move(shortcutStore));
    makeSnapshotPipeline();
    makeChangeMonitor();
    makeProbes();
}

void BarController::makeStores(std::shared_ptr<OpenAppsOrderStore> openOrder,
                               std::shared_ptr<FolderListStore> folders,
                               std::shared_ptr<ShortcutsListStore> shortcuts) {
    const auto defaults = pinnedStore().defaults();
    shortcutStore_ =
        shortcuts ? std::move(shortcuts)
                  : std::make_shared<ShortcutsListStore>(defaults, BarControllerParts::storeCenter(*this));
    if (folders) {
        folderStore_ = std::move(folders);
    } else {
        Preferences* prefs = &preferences();
        folderStore_ = std::make_shared<FolderListStore>(
            defaults, BarControllerParts::storeCenter(*this), [prefs] { return prefs->showDownloads(); },
            *services().fileSystem);
    }
    openOrderStore_ = openOrder ? std::move(openOrder) : std::make_shared<OpenAppsOrderStore>(defaults);
}

void BarController::makeSnapshotPipeline() {
    auto& desktop = *services().desktop;
    auto& loop = *services().loop;
    auto& clock = *services().clock;
    Preferences* prefs = &preferences();
    const auto normal = OperatingModePolicy::normalCheck(services().mode);
    windowFilter = std::make_unique<RealWindowFilter>(
        desktop.accessibility(), [prefs] { return prefs->onlyRealWindows(); }, normal);
    auto& scanQueue = MinimizedWindowFinder::scanQueue(loop);
    auto hub = std::make_shared<AXObserverHub>(loop, scanQueue, clock, desktop.workspace(),
                                               desktop.accessibility(), normal);
    MinimizedWindowFinder::Options options;
    options.isEnabled = [prefs] { return prefs->showMinimizedWindows(); };
    options.normalAppsOnly = [prefs] { return prefs->normalAppsOnly(); };
    options.onlyRealWindows = [prefs] { return prefs->onlyRealWindows(); };
    options.isTrusted = normal;
    options.registry = hub->registry();
    options.observers = hub;
    minimizedFinder = std::make_unique<MinimizedWindowFinder>(loop, clock, desktop.workspace(),
                                                              &desktop.accessibility(), std::move(options));

    enumerator =
        std::make_unique<WindowEnumerator>(desktop.windowServer(), desktop.screens(), desktop.workspace(),
                                           desktop.foreignDefaults("com.apple.dock"));
    if (isSample) {
        makeSnapshot_ = SnapshotPipeline::sampleBars(*enumerator);
    } else {
        RealWindowFilter* filter = windowFilter.get();
        MinimizedWindowFinder* finder = minimizedFinder.get();
        SnapshotPipeline::Stages stages;
        stages.normalAppsOnly = [prefs] { return prefs->normalAppsOnly(); };
        stages.realWindows = [filter](const WindowSnapshot& s, double now) { return filter->apply(s, now); };
        stages.minimized = [finder](const WindowSnapshot& s, double now) { return finder->apply(s, now); };
        makeSnapshot_ = SnapshotPipeline::compose(*enumerator, clock, std::move(stages));
    }
}

void BarController::makeChangeMonitor() {
    auto& desktop = *services().desktop;
    const auto weak = life().weak();
    monitor_ = std::make_unique<ChangeMonitor>(
        *services().loop, *services().clock, desktop.screens().notificationCenter(),
        desktop.workspace().notificationCenter(),
        [weak]() -> WindowSnapshot {
            if (auto* self = weak.get()) return self->makeSnapshot();
            return {};
        },
        [weak](const WindowSnapshot& snapshot, bool screensChanged) {
            if (auto* self = weak.get()) self->apply(snapshot, screensChanged);
        });
    monitor().afterPoll = [weak] {
        auto* self = weak.get();
        if (!self) return;
        BarController& c = *self;
        if (c.refreshFrontWindows() && c.watcher && c.watcher->isRunning()) c.pointerTick();
    };
    if (!isSample) {
        WindowEnumerator* e = enumerator.get();
        monitor().quickSignature = [e] { return e->quickSignature(); };
    }
    minimizedFinder->onScanFinished = [weak] {
        auto* self = weak.get();
        if (!self) return;
        self->monitor().lastSignature.reset();
        self->monitor().poll(false, false);
    };
}

void BarController::makeProbes() {
    const auto weak = life().weak();
    trash_.onFullChanged = [weak] {
        auto* self = weak.get();
        if (!self) return;
        for (auto& [id, bar] : self->bars().all()) {
            auto look = self->accessoryLook(bar->panel->displayUUID());
            bar->panel->model().accessoryIcons.setIfChanged(look.icons);
        }
    };
    placement().setDockInfo([weak]() -> std::pair<std::optional<uint32_t>, std::string> {
        auto* self = weak.get();
        if (!self) return {std::nullopt, "bottom"};
        const auto displays = self->enumerator->currentDisplays();
        std::optional<uint32_t> dock;
        for (const auto& d : displays.displays)
            if (d.isDockDisplay) {
                dock = d.displayID;
                break;
            }
        return {dock, self->enumerator->dockOrientation()};
    });
    frontAppWindowsProvider = [weak]() -> std::vector<Rect> {
        auto* self = weak.get();
        if (!self) return {};
        return BarControllerParts::frontAppWindowFrames(*self);
    };
    if (!isSample) {
        observeTerminations();
        recentStore().onChange = [weak] {
            if (auto* self = weak.get()) self->forcePoll();
        };
    }
    BarControllerParts::makeBadgeMonitor(*this);
    if (!isSample) placement().makeDockLocator();
}

BarController::~BarController() {
    life_.end();
    pinnedObserver.reset();
    folders_->stop();
    terminateObserver.reset();
    launchObserver.reset();
    hideObservers.clear();
    if (!isSample) recentStore().stopObserving();
    if (badgeMonitor) badgeMonitor->stop();
    placement().stopDockLocator();
    deadlineTimer.cancel();
    monitor().stop();
    if (watcher) watcher->stop();
    bars_.closeAll();
}

Platform::NotificationCenter& BarControllerParts::storeCenter(BarController& c) {
    return c.services().notifications ? *c.services().notifications
                                      : throw std::logic_error("BarController needs a notification centre");
}

void BarController::forcePoll() {
    if (isStopped()) return;
    monitor().poll(true, false);
}

void BarController::start() {
    isStopped_ = false;
    const auto weak = life().weak();
    auto& center = BarControllerParts::storeCenter(*this);
    if (!pinnedObserver)
        pinnedObserver = center.observe(PinnedAppsStore::didChange, &pinnedStore(), [weak](const auto&) {
            auto* self = weak.get();
            if (!self) return;
            self->pinnedLookups.results.clear();
            self->forcePoll();
        });
    folders_->start();
    recentStore().startObserving();
    BarControllerParts::startLiveTicker(*this);
    hotKey->onPress = [weak] {
        if (auto* self = weak.get()) self->setAllBarsHidden(!self->allBarsHidden);
    };
    applyShortcut();
    monitor().start();
    if (!isStopped()) monitor().poll(true, true);
}

void BarController::startSample() {
    isStopped_ = false;
    monitor().start();
}

void BarController::stop() {
    isStopped_ = true;
    trash_.stop();
    pinnedObserver.reset();
    folders_->stop();
    if (badgeMonitor) badgeMonitor->stop();
    placement().stopDockLocator();
    hotKey->set(std::nullopt);
    recentStore().stopObserving();
    BarControllerParts::stopLiveTicker(*this);
    monitor().stop();
    if (!watcher && services().pointer) watcher = BarControllerParts::makePointerWatcher(*this);
    if (watcher) watcher->stop();
    deadlineTimer.cancel();
    bars_.closeAll();
}

void BarController::observeTerminations() {
    const auto weak = life().weak();
    auto& center = services().desktop->workspace().notificationCenter();
    auto appOf = [](const Platform::Notification& n) -> const Platform::RunningApp* {
        return std::any_cast<Platform::RunningApp>(&n.userInfo);
    };
    if (!launchObserver)
        launchObserver =
            center.observe(Platform::Workspace::didLaunchApplication, nullptr, [weak](const auto&) {
                if (auto* self = weak.get()) self->pinnedLookups.results.clear();
            });
    if (hideObservers.empty()) {
        hideObservers.push_back(
            center.observe(Platform::Workspace::didHideApplication, nullptr, [weak, appOf](const auto& n) {
                auto* self = weak.get();
                const auto* app = appOf(n);
                if (!self || !app) return;
                self->hiddenMemory.didHide(app->pid);
                self->monitor().noteActivity();
                self->forcePoll();
            }));
        hideObservers.push_back(
            center.observe(Platform::Workspace::didUnhideApplication, nullptr, [weak, appOf](const auto& n) {
                auto* self = weak.get();
                const auto* app = appOf(n);
                if (!self || !app) return;
                self->hiddenMemory.kept.erase(app->pid);
                self->monitor().noteActivity();
                self->forcePoll();
            }));
    }
    if (!terminateObserver)
        terminateObserver = center.observe(Platform::Workspace::didTerminateApplication, nullptr,
                                           [weak, appOf](const auto& n) {
                                               auto* self = weak.get();
                                               const auto* app = appOf(n);
                                               if (!self || !app) return;
                                               BarController& c = *self;
                                               c.hiddenMemory.didTerminate(app->pid);
                                               c.fullScreenMemory.previous.erase(app->pid);
                                               c.fullScreenMemory.kept.erase(app->pid);
                                               c.fullScreenMemory.pending.erase(app->pid);
                                               c.iconCache.erase(app->pid);
                                               c.iconBitmaps->remove("pid:" + std::to_string(app->pid));
                                               if (app->bundleID) c.recentFiles->forget(*app->bundleID);
                                           });
}

void BarController::operatingModeChanged() {
    forcePoll();
    if (badgeMonitor) badgeMonitor->update();
    placement().syncDockLocator();
}

const OperatingModePolicy::Gate& BarController::mode() const {
    return services().mode ? *services().mode : *OperatingModePolicy::strictGate();
}

bool BarController::isFullScreen(int32_t pid, uint32_t displayID) const {
    const auto it = fullScreenByDisplay.find(displayID);
    return it != fullScreenByDisplay.end() && it->second.count(pid) > 0;
}
