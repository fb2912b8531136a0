#include "UI/Settings/BarControllerBars.h"

#include "Platform/Support/NotificationCenter.h"
#include "Settings/BarPositionStore.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Bar/BarController.h"

PinnedAppsStore& BarControllerBars::pinnedStore() {
    return controller_.pinnedStore;
}
FolderListStore& BarControllerBars::folderStore() {
    return *controller_.folderStore;
}
ShortcutsListStore& BarControllerBars::shortcutStore() {
    return *controller_.shortcutStore;
}
bool BarControllerBars::isStopped() const {
    return controller_.isStopped;
}
void BarControllerBars::forcePoll() {
    controller_.forcePoll();
}
void BarControllerBars::syncGlass() {
    controller_.syncGlass();
}
void BarControllerBars::applyBehavior() {
    controller_.applyBehavior();
}
bool BarControllerBars::applyShortcut() {
    return controller_.applyShortcut();
}
void BarControllerBars::setShortcutPaused(bool paused) {
    controller_.shortcutPaused = paused;
}
void BarControllerBars::operatingModeChanged() {
    controller_.operatingModeChanged();
}
SnapPosition BarControllerBars::position(uint32_t displayID) const {
    return controller_.position(displayID);
}
void BarControllerBars::setPosition(const SnapPosition& position, uint32_t displayID) {
    controller_.setPosition(position, displayID);
}
bool BarControllerBars::hasSavedPosition(uint32_t displayID) const {
    return controller_.hasSavedPosition(displayID);
}
void BarControllerBars::resetPosition(uint32_t displayID) {
    controller_.resetPosition(displayID);
}
void BarControllerBars::resetAllPositions() {
    controller_.resetAllPositions();
}
std::set<std::string> BarControllerBars::savedPositionUUIDs() const {
    return controller_.store.savedUUIDs();
}
Platform::ObserverToken BarControllerBars::observePositions(std::function<void()> changed) {
    auto* center = controller_.services.notifications;
    if (!center) return {};
    return center->observe(BarPositionStore::didChange, &controller_.store,
                           [changed = std::move(changed)](const Platform::Notification&) { changed(); });
}
SettingsBars::BarChoices BarControllerBars::pinnedBarChoices() const {
    auto c = controller_.pinnedBarChoices();
    return {std::move(c.choices), std::move(c.start)};
}
