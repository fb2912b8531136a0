#include "UI/Bar/Coordinator/BarController.h"

#include "Engine/Actions/GlobalHotKey.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Engine/Sensing/MinimizedWindowFinder.h"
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
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Content/BarContentSource.h"
#include "UI/Bar/Coordinator/Bar.h"
#include "UI/Bar/Coordinator/BarControllerParts.h"
#include "UI/Bar/Coordinator/BarCycle.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/Placement/PointerWatcher.h"

BarController::BarController(Services services, BarPositionStore& positionStore, Preferences& preferences,
                             ClickRecordStore& clickRecordStore, RecentAppsStore& recentStore,
                             PinnedAppsStore& pinnedStore, std::shared_ptr<OpenAppsOrderStore> openOrderStore,
                             std::shared_ptr<FolderListStore> folderStore,
                             std::shared_ptr<ShortcutsListStore> shortcutStore,
                             std::unique_ptr<BarContentSource> contentSource)
    : services_(std::move(services)), placement_(std::make_unique<BarPlacement>(*this, positionStore)),
      preferences_(preferences), pinnedStore_(pinnedStore), recentStore_(recentStore),
      bars_([this](Bar& bar, uint32_t display) { removeBar(bar, display); }),
      actions_(std::make_unique<IconActions>(*this, clickRecordStore)),
      folders_(std::make_unique<FolderLists>(*this)) {
    auto& desktop = *services_.desktop;
    auto& loop = *services_.loop;
    ownPID_ = desktop.workspace().ownProcessID();
    if (!services_.hotKeyRouter) {
        ownHotKeyRouter = std::make_unique<GlobalHotKey::Router>(desktop.hotKeys());
        services_.hotKeyRouter = ownHotKeyRouter.get();
    }
    hotKey = std::make_unique<GlobalHotKey>(loop, *services_.hotKeyRouter);
    cycle_ = contentSource->cycle(*this);
    content_ = std::make_unique<BarContentBuilder>(*this, std::move(contentSource));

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
    enumerator =
        std::make_unique<WindowEnumerator>(desktop.windowServer(), desktop.screens(), desktop.workspace(),
                                           desktop.foreignDefaults("com.apple.dock"));
    makeSnapshot_ = content_->snapshotMaker(*enumerator);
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
    if (auto* finder = content_->minimizedFinder())
        finder->onScanFinished = [weak] {
            auto* self = weak.get();
            if (!self) return;
            self->monitor().lastSignature.reset();
            self->monitor().poll(false, false);
        };
}

void BarController::makeProbes() {
    const auto weak = life().weak();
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
    cycle_->watch(*enumerator);
}

BarController::~BarController() {
    life_.end();
    pinnedObserver.reset();
    folders_->stop();
    cycle_->unwatch();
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
            self->content().forgetPinnedLookups();
            self->forcePoll();
        });
    folders_->start();
    recentStore().startObserving();
    content_->start();
    hotKey->onPress = [weak] {
        if (auto* self = weak.get()) self->setAllBarsHidden(!self->allBarsHidden);
    };
    applyShortcut();
    monitor().start();
    if (!isStopped()) monitor().poll(true, true);
}

void BarController::startShowing() {
    isStopped_ = false;
    monitor().start();
}

void BarController::stop() {
    isStopped_ = true;
    content_->stop();
    pinnedObserver.reset();
    folders_->stop();
    placement().stopDockLocator();
    hotKey->set(std::nullopt);
    recentStore().stopObserving();
    monitor().stop();
    if (!watcher && services().pointer) watcher = BarControllerParts::makePointerWatcher(*this);
    if (watcher) watcher->stop();
    deadlineTimer.cancel();
    bars_.closeAll();
}

void BarController::operatingModeChanged() {
    forcePoll();
    content_->updateBadges();
    placement().syncDockLocator();
}

const OperatingModePolicy::Gate& BarController::mode() const {
    return services().mode ? *services().mode : *OperatingModePolicy::strictGate();
}
