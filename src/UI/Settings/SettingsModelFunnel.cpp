#include <cmath>

#include "Platform/Defaults.h"
#include "Settings/Preferences.h"
#include "UI/Settings/SettingsBars.h"
#include "UI/Settings/SettingsModel.h"

namespace {

double settingsStoredIconSize(double v) {
    if (!std::isfinite(v)) return 48;
    const double clamped = std::clamp(v, 32.0, 64.0);
    return 32 + 4 * std::round((clamped - 32) / 4); // std::round takes halves away from zero
}

int64_t settingsStoredRecentCount(double v) {
    // A value that is not finite cannot be converted; it stores the default.
    if (!std::isfinite(v)) return 8;
    return static_cast<int64_t>(std::clamp(std::trunc(v), 3.0, 15.0));
}

} // namespace

template <class T> void SettingsModel::changed(Key key, const T& old, const T& now) {
    if (loading) return;
    if (old == now) {
        // A mode shown but never chosen (the one in force) must still be storable when picked.
        const bool unchosenMode =
            key == Key::operatingMode &&
            preferences_.defaults()->object(Preferences::Keys::operatingMode).isAbsent();
        if (!unchosenMode) return;
    }
    std::optional<KeyCombo> oldShortcut;
    if constexpr (std::is_same_v<T, std::optional<KeyCombo>>) oldShortcut = old;
    store(key);
    followUp(key, oldShortcut);
    if (key == Key::toggleShortcut || key == Key::betaUpdates || key == Key::operatingMode) return;
    if (bars_.isStopped()) return;
    bars_.forcePoll();
}

template void SettingsModel::changed(Key, const bool&, const bool&);
template void SettingsModel::changed(Key, const double&, const double&);
template void SettingsModel::changed(Key, const AppScope&, const AppScope&);
template void SettingsModel::changed(Key, const MultiWindowClick&, const MultiWindowClick&);
template void SettingsModel::changed(Key, const SecondClick&, const SecondClick&);
template void SettingsModel::changed(Key, const HidingMode&, const HidingMode&);
template void SettingsModel::changed(Key, const OperatingMode&, const OperatingMode&);
template void SettingsModel::changed(Key, const std::optional<KeyCombo>&, const std::optional<KeyCombo>&);

void SettingsModel::store(Key key) {
    using K = Preferences::Keys;
    auto& d = *preferences_.defaults();
    auto text = [](auto v) { return std::string(rawValue(v)); };
    switch (key) {
    case Key::showBarOnMain:
        return d.set(K::showBarOnDockDisplay, showBarOnMain.get());
    case Key::iconSize:
        return d.set(K::iconSize, settingsStoredIconSize(iconSize.get()));
    case Key::showMinimized:
        return d.set(K::showMinimizedWindows, showMinimized.get());
    case Key::appScope:
        return d.set(K::normalAppsOnly, appScope.get() == AppScope::normalOnly);
    case Key::onlyRealWindows:
        return d.set(K::onlyRealWindows, onlyRealWindows.get());
    case Key::multiWindowClick:
        return d.set(K::multiWindowClick, text(multiWindowClick.get()));
    case Key::secondClick:
        return d.set(K::secondClick, text(secondClick.get()));
    case Key::glassEffect:
        return d.set(K::glassEffect, glassEffect.get());
    case Key::hidingMode:
        return d.set(K::hidingMode, text(hidingMode.get()));
    case Key::leaveStrip:
        return d.set(K::leaveStripVisible, leaveStrip.get());
    case Key::fadeUntilHovered:
        return d.set(K::fadeUntilHovered, fadeUntilHovered.get());
    case Key::showRecentApps:
        return d.set(K::showRecentApps, showRecentApps.get());
    case Key::showDownloads:
        return d.set(K::showDownloads, showDownloads.get());
    case Key::showTrash:
        return d.set(K::showTrash, showTrash.get());
    case Key::showShortcuts:
        return d.set(K::showShortcuts, showShortcuts.get());
    case Key::foldersPerDisplay:
        return d.set(K::foldersPerDisplay, foldersPerDisplay.get());
    case Key::recentAppCount:
        return d.set(K::recentAppCount, settingsStoredRecentCount(recentAppCount.get()));
    case Key::showBadges:
        return d.set(K::showNotificationBadges, showBadges.get());
    case Key::toggleShortcut:
        return preferences_.setToggleBarsShortcut(toggleShortcut.get());
    case Key::betaUpdates:
        return d.set(K::betaUpdates, betaUpdates.get());
    case Key::operatingMode:
        return d.set(K::operatingMode, text(operatingMode.get()));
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
    loading = true;
    toggleShortcut = previous;
    loading = false;
    bars_.applyShortcut();
}

void SettingsModel::modeSwitched() {
    accessibilityGranted = accessibilityInForce();
    bars_.operatingModeChanged();
    if (onOperatingModeChanged) onOperatingModeChanged();
}

void SettingsModel::shortcutRecording(bool recording) {
    bars_.setShortcutPaused(recording);
    bars_.applyShortcut();
}
