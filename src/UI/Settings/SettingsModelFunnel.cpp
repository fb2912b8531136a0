/*
 * Writes each changed settings field to the preferences and sets off what depends on it. A change
 * enters through changed(), which drops it while stored values are being loaded or when nothing
 * differs; store() then saves the key, followUp() runs the work special to it, and for most keys
 * the bars are polled. The saving has to come first, since the calls to the bars carry no value. A
 * refused hot key is the one change that is rolled back, by registerShortcut().
 */
#include "Settings/Preferences.h"
#include "UI/Settings/SettingsBars.h"
#include "UI/Settings/SettingsModel.h"

template <class T> void SettingsModel::changed(Key key, const T& old, const T& now) {
    if (loading) return;
    if (old == now) {
        // A mode shown but never chosen (the one in force) must still be storable when picked.
        const bool unchosenMode =
            key == Key::operatingMode &&
            preferences_.defaults()->object(Preferences::Keys::operatingMode).isAbsent();
        if (!unchosenMode) return;
    }
    // Only the hot key needs its old value later, for the rollback; for every other type this
    // stays empty.
    std::optional<KeyCombo> oldShortcut;
    if constexpr (std::is_same_v<T, std::optional<KeyCombo>>) oldShortcut = old;
    store(key);
    followUp(key, oldShortcut);
    // These three keys need no poll: what they require beyond storing, if anything, was done in
    // followUp().
    if (key == Key::toggleShortcut || key == Key::betaUpdates || key == Key::operatingMode) return;
    if (bars_.isStopped()) return;
    bars_.forcePoll();
}

// The template's body is visible only in this source file, so other files link against these
// instances. A setting of a new type needs its own line here.
template void SettingsModel::changed(Key, const bool&, const bool&);
template void SettingsModel::changed(Key, const double&, const double&);
template void SettingsModel::changed(Key, const AppScope&, const AppScope&);
template void SettingsModel::changed(Key, const MultiWindowClick&, const MultiWindowClick&);
template void SettingsModel::changed(Key, const SecondClick&, const SecondClick&);
template void SettingsModel::changed(Key, const HidingMode&, const HidingMode&);
template void SettingsModel::changed(Key, const OperatingMode&, const OperatingMode&);
template void SettingsModel::changed(Key, const std::optional<KeyCombo>&, const std::optional<KeyCombo>&);

void SettingsModel::store(Key key) {
    Preferences& p = preferences_;
    // There is no default case, so a compiler can warn when a new key has no setter.
    switch (key) {
    case Key::showBarOnMain:
        return p.setShowBarOnDockDisplay(showBarOnMain.get());
    case Key::iconSize:
        return p.setIconSize(iconSize.get());
    case Key::showMinimized:
        return p.setShowMinimizedWindows(showMinimized.get());
    case Key::appScope:
        // Stored as a yes or no: normalOnly becomes true and allWithWindows false. A third scope
        // could not be told apart from the latter.
        return p.setNormalAppsOnly(appScope.get() == AppScope::normalOnly);
    case Key::onlyRealWindows:
        return p.setOnlyRealWindows(onlyRealWindows.get());
    case Key::multiWindowClick:
        return p.setMultiWindowClick(multiWindowClick.get());
    case Key::secondClick:
        return p.setSecondClick(secondClick.get());
    case Key::glassEffect:
        return p.setGlassEffect(glassEffect.get());
    case Key::hidingMode:
        return p.setHidingMode(hidingMode.get());
    case Key::leaveStrip:
        return p.setLeaveStrip(leaveStrip.get());
    case Key::fadeUntilHovered:
        return p.setFadeUntilHovered(fadeUntilHovered.get());
    case Key::showRecentApps:
        return p.setShowRecentApps(showRecentApps.get());
    case Key::showDownloads:
        return p.setShowDownloads(showDownloads.get());
    case Key::showTrash:
        return p.setShowTrash(showTrash.get());
    case Key::showShortcuts:
        return p.setShowShortcuts(showShortcuts.get());
    case Key::foldersPerDisplay:
        return p.setFoldersPerDisplay(foldersPerDisplay.get());
    case Key::recentAppCount:
        return p.setRecentAppCount(recentAppCount.get());
    case Key::showBadges:
        return p.setShowNotificationBadges(showBadges.get());
    case Key::toggleShortcut:
        return p.setToggleBarsShortcut(toggleShortcut.get());
    case Key::betaUpdates:
        return p.setBetaUpdates(betaUpdates.get());
    case Key::operatingMode:
        return p.setOperatingMode(operatingMode.get());
    }
}

void SettingsModel::followUp(Key key, const std::optional<KeyCombo>& oldShortcut) {
    switch (key) {
    case Key::glassEffect:
        bars_.syncGlass();
        break;
    case Key::hidingMode:
    case Key::leaveStrip:
    case Key::fadeUntilHovered:
        bars_.applyBehavior();
        break;
    case Key::showDownloads:
        checkDownloadsAccess();
        break;
    case Key::foldersPerDisplay:
        // The switch changes which list folderScope() names, so the rows must be read again.
        reloadFolders();
        break;
    case Key::toggleShortcut:
        registerShortcut(oldShortcut);
        break;
    case Key::operatingMode:
        modeSwitched();
        break;
    default:
        break;
    }
}

void SettingsModel::registerShortcut(const std::optional<KeyCombo>& previous) {
    if (bars_.applyShortcut()) {
        shortcutMessage = std::nullopt;
        return;
    }
    // Refused: the shortcut that worked before stays stored and registered, so the person is not
    // left without one.
    shortcutMessage = words().text(Platform::Phrase::shortcutNotAccepted);
    preferences_.setToggleBarsShortcut(previous);
    // Keeps the assignment below out of changed(). Without it, going from A to a refused B would
    // re-enter this method for A, and its success would clear the message just set.
    loading = true;
    toggleShortcut = previous;
    loading = false;
    // Runs again with the previous shortcut stored, to bring it back into force.
    bars_.applyShortcut();
}

void SettingsModel::modeSwitched() {
    // Set before the bars and the app's hook are told, so both find the field already up to date
    // for the new mode.
    accessibilityGranted = accessibilityInForce();
    bars_.operatingModeChanged();
    if (onOperatingModeChanged) onOperatingModeChanged();
}

void SettingsModel::shortcutRecording(bool recording) {
    // The pause is set before applyShortcut() at the start and the end of a recording alike. The
    // result is not used, so a refusal here leaves shortcutMessage as it was.
    bars_.setShortcutPaused(recording);
    bars_.applyShortcut();
}
