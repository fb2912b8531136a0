/*
 * Builds the parts that run the bars, joins them and starts and stops them in a set order. The
 * change monitor drives the work: it calls makeSnapshot() for a look and hands the result to
 * apply(), along with whether the screens changed. The other parts ask for a look through
 * forcePoll(), lookAfresh() or pointerActive(). Callbacks hold the controller weakly and do
 * nothing once its lifetime has ended. isStopped_ tells the parts whether the bars run, so start()
 * and stop() set it before they touch anything else.
 */
#include "UI/Bar/Coordinator/BarController.h"

#include "Engine/Icons/SmallIconCache.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Engine/Sensing/MinimizedWindowFinder.h"
#include "Engine/Sensing/WindowEnumerator.h"
#include "Platform/Desktop.h"
#include "Platform/NotificationCenter.h"
#include "Settings/FolderListStore.h"
#include "Settings/OpenAppsOrderStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Content/BarContentSource.h"
#include "UI/Bar/Coordinator/BarControllerParts.h"
#include "UI/Bar/Coordinator/BarCycle.h"
#include "UI/Bar/Coordinator/LiveBarCycle.h"
#include "UI/Bar/Coordinator/SampleBarCycle.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"

// Members are built in the order the header declares them, so bars_ doesn't exist yet when
// placement_ receives it. BarPlacement may keep the reference but must not use the set while it is
// being constructed.
BarController::BarController(Services services, BarStores stores,
                             std::unique_ptr<BarContentSource> contentSource)
    : services_(std::move(services)), stores_(std::move(stores)),
      placement_(
          std::make_unique<BarPlacement>(services_, stores_.preferences, stores_.positions, bars_, *this)),
      bars_([this](Bar& bar, uint32_t display) { removeBar(bar, display); }) {
    ownPID_ = services_.desktop->workspace().ownProcessID();
    if (!services_.smallIcons) services_.smallIcons = SmallIconCache::forDesktop(*services_.desktop);
    hiding_ = std::make_unique<BarHiding>(services_, stores_.preferences, bars_, *placement_, *this);
    placement_->setVisibility(*hiding_);
    makeStores();
    // The kind is read here because the source is moved into the content builder below. The cycle
    // must exist before makeActions(), which passes it on.
    switch (contentSource->kind()) {
    case BarContentSource::Kind::user:
        cycle_ = std::make_unique<LiveBarCycle>(*this);
        break;
    case BarContentSource::Kind::sample:
        cycle_ = std::make_unique<SampleBarCycle>(*this);
        break;
    }
    content_ = std::make_unique<BarContentBuilder>(
        services_, BarContentStores{preferences(), pinnedStore(), recentStore(), folderStore()}, bars_, *this,
        *hiding_, std::move(contentSource));
    makeActions();
    makeSnapshotPipeline();
    makeChangeMonitor();
    makeProbes();
}

void BarController::makeStores() {
    const auto defaults = pinnedStore().defaults();
    auto& center = BarControllerParts::storeCenter(*this);
    // Stores the caller supplied are kept and only the absent ones are made, on the same defaults
    // as the pinned store.
    if (!stores_.shortcuts) stores_.shortcuts = std::make_shared<ShortcutsListStore>(defaults, center);
    if (!stores_.folders) {
        Preferences* prefs = &preferences();
        stores_.folders = std::make_shared<FolderListStore>(
            defaults, center, [prefs] { return prefs->showDownloads(); }, *services().fileSystem);
    }
    if (!stores_.openOrder) stores_.openOrder = std::make_shared<OpenAppsOrderStore>(defaults);
}

void BarController::makeActions() {
    actions_ = std::make_unique<IconActions>(services_, stores_, bars_, *this, *content_, *content_, *cycle_);
    folders_ = std::make_unique<FolderLists>(services_, stores_, bars_, *this, *actions_);
    // The two need each other: the lists take the actions when they are built, and the actions
    // learn of the lists afterwards.
    actions_->setFolders(*folders_);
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
        if (auto* self = weak.get()) self->hiding().windowsChanged();
    };
    // The user's source makes its finder while the snapshot pipeline is built, so
    // makeSnapshotPipeline() has to run first. Earlier, the finder would be null and finished
    // scans would bring no new look.
    if (auto* finder = content_->minimizedFinder())
        finder->onScanFinished = [weak] {
            auto* self = weak.get();
            if (!self) return;
            // Forgotten first, so the poll has no look from before the scan to compare with.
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
        // Stays empty when no display is marked as the Dock's; otherwise the first one marked is
        // taken.
        std::optional<uint32_t> dock;
        for (const auto& d : displays.displays)
            if (d.isDockDisplay) {
                dock = d.displayID;
                break;
            }
        return {dock, self->enumerator->dockOrientation()};
    });
    cycle_->watch(*enumerator);
}

BarController::~BarController() {
    // Ended first, so a callback that fires during the teardown finds no controller.
    life_.end();
    pinnedObserver.reset();
    folders_->stop();
    // The watch is set up in the constructor, so it ends here. stop() leaves it in place and
    // start() doesn't renew it.
    cycle_->unwatch();
    placement().stopDockLocator();
    hiding().stop();
    monitor().stop();
    // Closed here, not left to the member's destructor, because closing a bar calls removeBar() on
    // this controller.
    bars_.closeAll();
}

Platform::NotificationCenter& BarControllerParts::storeCenter(BarController& c) {
    // makeStores() asks for the centre even when every store was supplied, so a controller without
    // one fails while it is being built.
    return c.services().notifications ? *c.services().notifications
                                      : throw std::logic_error("BarController needs a notification centre");
}

void BarController::forcePoll() {
    if (isStopped()) return;
    monitor().poll(true, false);
}

void BarController::noteWork() {
    monitor().noteWork();
}

void BarController::barChanged(Bar& bar) {
    cycle_->barChanged(bar);
}

void BarController::pointerActive() {
    // A monitor idling at its slow pace takes a look at once.
    if (!monitor_->noteActivity()) return;
    monitor_->lastSignature.reset();
    monitor_->poll(false, false);
}

void BarController::lookAfresh() {
    // Unlike forcePoll(), this doesn't check for stopped bars, and it reports the screens as
    // changed.
    monitor_->poll(true, true);
}

void BarController::barsAway() {
    content_->pause();
    placement_->stopDockLocator();
}

void BarController::start() {
    isStopped_ = false;
    const auto weak = life().weak();
    auto& center = BarControllerParts::storeCenter(*this);
    // The check keeps a second start() from observing twice; stop() clears the token so the next
    // start observes again.
    if (!pinnedObserver)
        pinnedObserver = center.observe(PinnedAppsStore::didChange, &pinnedStore(), [weak](const auto&) {
            auto* self = weak.get();
            if (!self) return;
            // Before the poll, so that the new look resolves the pins afresh.
            self->content().forgetPinnedLookups();
            self->forcePoll();
        });
    folders_->start();
    recentStore().startObserving();
    content_->start();
    hiding().start();
    monitor().start();
    // Checked again because one of the parts started above may have stopped the bars. The first
    // look is forced and counts the screens as changed.
    if (!isStopped()) monitor().poll(true, true);
}

void BarController::startShowing() {
    isStopped_ = false;
    monitor().start();
}

void BarController::stop() {
    // Set first, so a forcePoll() from a part being stopped does nothing.
    isStopped_ = true;
    content_->stop();
    pinnedObserver.reset();
    folders_->stop();
    placement().stopDockLocator();
    hiding().stop();
    recentStore().stopObserving();
    monitor().stop();
    // After the monitor has stopped, so no further look of its own refills the set. The lifetime
    // isn't ended, which lets start() run again.
    bars_.closeAll();
}

void BarController::operatingModeChanged() {
    // Skipped while stopped, but the badges and the Dock locator below are brought up to date
    // either way.
    forcePoll();
    content_->updateBadges();
    placement().syncDockLocator();
}

void BarController::syncGlass() {
    const bool on = preferences().glassEffect();
    bars_.forEach([on](uint32_t, Bar& bar) {
        bar.panel->setGlass(on);
        if (bar.previewLabel) BarControllerParts::setLabelGlass(*bar.previewLabel, on);
    });
}
