/*
 * Forwards each settings request to the bars' coordinator, or to the part of it that does the
 * work: hiding for behaviour and the shortcut, placement for positions, content for the pinned
 * choices. Nothing is cached on the way, so an answer reflects the coordinator at the time of the
 * call.
 */
#include "UI/Settings/BarControllerBars.h"

#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Placement/BarPlacement.h"

PinnedAppsStore& BarControllerBars::pinnedStore() {
    return controller_.pinnedStore();
}
FolderListStore& BarControllerBars::folderStore() {
    return controller_.folderStore();
}
ShortcutsListStore& BarControllerBars::shortcutStore() {
    return controller_.shortcutStore();
}
bool BarControllerBars::isStopped() const {
    return controller_.isStopped();
}
void BarControllerBars::forcePoll() {
    controller_.forcePoll();
}
void BarControllerBars::syncGlass() {
    controller_.syncGlass();
}
void BarControllerBars::applyBehavior() {
    controller_.hiding().applyBehavior();
}
bool BarControllerBars::applyShortcut() {
    return controller_.hiding().applyShortcut();
}
void BarControllerBars::setShortcutPaused(bool paused) {
    controller_.hiding().setShortcutPaused(paused);
}
void BarControllerBars::operatingModeChanged() {
    controller_.operatingModeChanged();
}
SnapPosition BarControllerBars::position(uint32_t displayID) const {
    return controller_.placement().position(displayID);
}
void BarControllerBars::setPosition(const SnapPosition& position, uint32_t displayID) {
    controller_.placement().setPosition(position, displayID);
}
bool BarControllerBars::hasSavedPosition(uint32_t displayID) const {
    return controller_.placement().hasSavedPosition(displayID);
}
void BarControllerBars::resetPosition(uint32_t displayID) {
    controller_.placement().resetPosition(displayID);
}
void BarControllerBars::resetAllPositions() {
    controller_.placement().resetAllPositions();
}
std::set<std::string> BarControllerBars::savedPositionUUIDs() const {
    return controller_.placement().savedPositionUUIDs();
}
// Placement's token is handed on as it is, so the caller's hold on it decides how long `changed`
// keeps being called.
Platform::ObserverToken BarControllerBars::observePositions(std::function<void()> changed) {
    return controller_.placement().observePositions(std::move(changed));
}
SettingsBars::BarChoices BarControllerBars::pinnedBarChoices() const {
    auto c = controller_.content().pinnedBarChoices();
    // The braces fill the struct in the order its members are declared, choices and then start, so
    // reordering those members means changing this line too.
    return {std::move(c.choices), std::move(c.start)};
}
