#include "Settings/Preferences.h"

#include <algorithm>
#include <cmath>

using Platform::PlistValue;

Preferences::Preferences(std::shared_ptr<Platform::Defaults> defaults) : defaults_(std::move(defaults)) {}

bool Preferences::readBool(const Platform::Defaults& defaults, const std::string& key, bool fallback) {
    const PlistValue value = defaults.object(key);
    if (auto b = value.asBool()) return *b;
    if (auto i = value.asInteger()) {
        if (*i == 0) return false;
        if (*i == 1) return true;
    }
    return fallback;
}

const std::string* Preferences::stringSetting(const char* key, PlistValue& holder) const {
    holder = defaults_->object(key);
    return holder.asString();
}

bool Preferences::setupCompleted() const {
    return boolSetting(Keys::setupCompleted, false);
}
bool Preferences::onboardingCompleted() const {
    return boolSetting(Keys::onboardingCompleted, false);
}
bool Preferences::screenRecordingDeclined() const {
    return boolSetting(Keys::screenRecordingDeclined, false);
}
bool Preferences::screenRecordingInitialCaptureDone() const {
    return boolSetting(Keys::screenRecordingInitialCaptureDone, false);
}
bool Preferences::fadeUntilHovered() const {
    return boolSetting(Keys::fadeUntilHovered, false);
}
bool Preferences::glassEffect() const {
    return boolSetting(Keys::glassEffect, true);
}
bool Preferences::showRecentApps() const {
    return boolSetting(Keys::showRecentApps, true);
}
bool Preferences::showMinimizedWindows() const {
    return boolSetting(Keys::showMinimizedWindows, false);
}
bool Preferences::showNotificationBadges() const {
    return boolSetting(Keys::showNotificationBadges, true);
}
bool Preferences::showBarOnDockDisplay() const {
    return boolSetting(Keys::showBarOnDockDisplay, true);
}
bool Preferences::onlyRealWindows() const {
    return boolSetting(Keys::onlyRealWindows, true);
}
bool Preferences::normalAppsOnly() const {
    return boolSetting(Keys::normalAppsOnly, true);
}
bool Preferences::digitalClock() const {
    return boolSetting(Keys::digitalClock, true);
}
bool Preferences::leaveStrip() const {
    return boolSetting(Keys::leaveStripVisible, true);
}
bool Preferences::showDownloads() const {
    return boolSetting(Keys::showDownloads, false);
}
bool Preferences::foldersPerDisplay() const {
    return boolSetting(Keys::foldersPerDisplay, false);
}
bool Preferences::showTrash() const {
    return boolSetting(Keys::showTrash, false);
}
bool Preferences::showShortcuts() const {
    return boolSetting(Keys::showShortcuts, false);
}

MultiWindowClick Preferences::multiWindowClick() const {
    PlistValue holder;
    const std::string* text = stringSetting(Keys::multiWindowClick, holder);
    return (text ? multiWindowClickFromRaw(*text) : std::nullopt).value_or(MultiWindowClick::mostRecent);
}

double Preferences::iconSize() const {
    constexpr double fallback = 48, smallest = 32, largest = 64, step = 4;
    const auto number = defaults_->object(Keys::iconSize).asNumber();
    if (!number || !std::isfinite(*number)) return fallback;
    if (*number <= smallest) return smallest;
    const double snapped = std::round((std::min(*number, largest) - smallest) / step) * step + smallest;
    return std::min(snapped, largest);
}

int Preferences::recentAppCount() const {
    constexpr int fallback = 8, fewest = 3, most = 15;
    const PlistValue value = defaults_->object(Keys::recentAppCount);
    if (auto i = value.asInteger()) return static_cast<int>(std::clamp<int64_t>(*i, fewest, most));
    if (auto d = value.asDouble()) {
        if (!std::isfinite(*d)) return fallback;
        // Clamped while still a double, so a huge value never overflows the conversion.
        return static_cast<int>(std::clamp(std::trunc(*d), double(fewest), double(most)));
    }
    return fallback;
}

std::optional<KeyCombo> Preferences::toggleBarsShortcut() const {
    PlistValue holder;
    const std::string* text = stringSetting(Keys::toggleBarsShortcut, holder);
    if (!text) return std::nullopt;
    auto combo = KeyCombo::fromEncoded(*text);
    if (!combo || combo->problem()) return std::nullopt;
    return combo;
}

void Preferences::setToggleBarsShortcut(const std::optional<KeyCombo>& combo) {
    if (combo)
        defaults_->set(Keys::toggleBarsShortcut, combo->encoded());
    else
        defaults_->remove(Keys::toggleBarsShortcut);
}

void Preferences::setSetupResumeStep(const std::optional<std::string>& step) {
    if (step)
        defaults_->set(Keys::setupResumeStep, *step);
    else
        defaults_->remove(Keys::setupResumeStep);
}

EffectiveSettings Preferences::effective() const {
    PlistValue hidingHolder, secondHolder;
    const std::string* hiding = stringSetting(Keys::hidingMode, hidingHolder);
    const std::string* second = stringSetting(Keys::secondClick, secondHolder);
    EffectiveSettings s;
    s.hidingMode = (hiding ? hidingModeFromRaw(*hiding) : std::nullopt).value_or(HidingMode::off);
    s.fadeUntilHovered = fadeUntilHovered();
    s.glassEffect = glassEffect();
    s.toggleBarsShortcut = toggleBarsShortcut();
    s.showRecentApps = showRecentApps();
    s.showMinimizedWindows = showMinimizedWindows();
    s.showNotificationBadges = showNotificationBadges();
    s.secondClick = (second ? secondClickFromRaw(*second) : std::nullopt).value_or(SecondClick::sendBack);
    return s;
}

Platform::ObserverToken Preferences::observe(const std::string& key, std::function<void()> handler) const {
    return defaults_->observe(key, [handler = std::move(handler)](const PlistValue&) { handler(); });
}

Platform::ObserverToken Preferences::observeAll(std::function<void(const std::string& key)> handler) const {
    return defaults_->observeAll(
        [handler = std::move(handler)](const std::string& key, const PlistValue&) { handler(key); });
}
