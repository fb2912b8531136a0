/*
 * Maps typed settings to entries of a defaults domain and back, keeping no cached copy of its own.
 * Reads pass through a few helpers that check the stored type, then fall back to a default or to
 * nothing, so a getter copes with whatever the domain holds. Writes put enums down as their raw
 * text and bring numbers into range first. Observers receive only the news of a change and call
 * the getters for the value.
 */
#include "Settings/Preferences.h"

using Platform::PlistValue;

Preferences::Preferences(std::shared_ptr<Platform::Defaults> defaults) : defaults_(std::move(defaults)) {}

// Tries the Boolean form first and then the integer one. An integer such as 2 is not taken as true
// but gives the fallback, as does a missing value or a text.
bool Preferences::readBool(const Platform::Defaults& defaults, const std::string& key, bool fallback) {
    const PlistValue value = defaults.object(key);
    if (auto b = value.asBool()) return *b;
    if (auto i = value.asInteger()) {
        if (*i == 0) return false;
        if (*i == 1) return true;
    }
    return fallback;
}

// The returned pointer comes from holder, so the caller must keep holder alive and unchanged while
// it uses the text. Null means the setting holds no text.
const std::string* Preferences::stringSetting(const char* key, PlistValue& holder) const {
    holder = defaults_->object(key);
    return holder.asString();
}

// The second argument in this and the following getters is the setting's default, used when
// nothing readable is stored. Changing one changes the behaviour for every user who never set that
// option.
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
bool Preferences::screenRecordingRequestedBefore() const {
    return boolSetting(Keys::screenRecordingRequestedBefore, false);
}
bool Preferences::fadeUntilHovered() const {
    return boolSetting(Keys::fadeUntilHovered, false);
}
// On by default, so only a stored false or 0 turns it off.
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
// The key is leaveStripVisible, which differs from the method name; the setter uses the same key,
// and the two must stay in step.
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
bool Preferences::betaUpdates() const {
    return boolSetting(Keys::betaUpdates, false);
}

// Absent text and text that hidingModeFromRaw does not know both end as an empty optional, so the
// one value_or covers both cases.
HidingMode Preferences::hidingMode() const {
    PlistValue holder;
    const std::string* text = stringSetting(Keys::hidingMode, holder);
    return (text ? hidingModeFromRaw(*text) : std::nullopt).value_or(HidingMode::off);
}

SecondClick Preferences::secondClick() const {
    PlistValue holder;
    const std::string* text = stringSetting(Keys::secondClick, holder);
    return (text ? secondClickFromRaw(*text) : std::nullopt).value_or(SecondClick::sendBack);
}

// Unlike the other enum settings this one has no default, so the caller can tell that no mode is
// chosen and must handle that case.
std::optional<OperatingMode> Preferences::operatingMode() const {
    PlistValue holder;
    const std::string* text = stringSetting(Keys::operatingMode, holder);
    return text ? operatingModeFromRaw(*text) : std::nullopt;
}

MultiWindowClick Preferences::multiWindowClick() const {
    PlistValue holder;
    const std::string* text = stringSetting(Keys::multiWindowClick, holder);
    return (text ? multiWindowClickFromRaw(*text) : std::nullopt).value_or(MultiWindowClick::mostRecent);
}

// Snapping on reading as well as on writing covers values that reached the domain by another way
// than setIconSize.
double Preferences::iconSize() const {
    const auto number = defaults_->object(Keys::iconSize).asNumber();
    return number ? IconSizeRange::snap(*number) : IconSizeRange::fallback;
}

// The stored number is clamped again here, so a count written into the domain directly still comes
// out in range.
int Preferences::recentAppCount() const {
    const auto number = defaults_->object(Keys::recentAppCount).asNumber();
    return number ? RecentAppCountRange::clamp(*number) : RecentAppCountRange::fallback;
}

std::optional<KeyCombo> Preferences::toggleBarsShortcut() const {
    PlistValue holder;
    const std::string* text = stringSetting(Keys::toggleBarsShortcut, holder);
    if (!text) return std::nullopt;
    auto combo = KeyCombo::fromEncoded(*text);
    // A combination that decodes but reports a problem counts as unset, so callers get either a
    // usable shortcut or nothing.
    if (!combo || combo->problem()) return std::nullopt;
    return combo;
}

// Clearing removes the key instead of storing an empty text, which leaves the domain as if no
// shortcut had ever been set.
void Preferences::setToggleBarsShortcut(const std::optional<KeyCombo>& combo) {
    if (combo)
        defaults_->set(Keys::toggleBarsShortcut, combo->encoded());
    else
        defaults_->remove(Keys::toggleBarsShortcut);
}

// The step is stored as given, without a check against known steps, so whoever reads it must cope
// with an unknown name.
void Preferences::setSetupResumeStep(const std::optional<std::string>& step) {
    if (step)
        defaults_->set(Keys::setupResumeStep, *step);
    else
        defaults_->remove(Keys::setupResumeStep);
}

// The value is stored as a real Boolean, the form readBool tries first; the integers 0 and 1 are
// only accepted on reading.
void Preferences::setBool(const char* key, bool on) {
    defaults_->set(key, PlistValue(on));
}
// The view is copied into a string of its own, so the caller's text need not outlive the call.
void Preferences::setText(const char* key, std::string_view text) {
    defaults_->set(key, PlistValue(std::string(text)));
}

// This and the following setters write even when the value equals the default, which pins the
// user's choice should the default change later.
void Preferences::setSetupCompleted(bool on) {
    setBool(Keys::setupCompleted, on);
}
void Preferences::setOnboardingCompleted(bool on) {
    setBool(Keys::onboardingCompleted, on);
}
void Preferences::setScreenRecordingDeclined(bool on) {
    setBool(Keys::screenRecordingDeclined, on);
}
void Preferences::setScreenRecordingInitialCaptureDone(bool on) {
    setBool(Keys::screenRecordingInitialCaptureDone, on);
}
void Preferences::setScreenRecordingRequestedBefore(bool on) {
    setBool(Keys::screenRecordingRequestedBefore, on);
}
void Preferences::setFadeUntilHovered(bool on) {
    setBool(Keys::fadeUntilHovered, on);
}
void Preferences::setGlassEffect(bool on) {
    setBool(Keys::glassEffect, on);
}
void Preferences::setShowRecentApps(bool on) {
    setBool(Keys::showRecentApps, on);
}
void Preferences::setShowMinimizedWindows(bool on) {
    setBool(Keys::showMinimizedWindows, on);
}
void Preferences::setShowNotificationBadges(bool on) {
    setBool(Keys::showNotificationBadges, on);
}
void Preferences::setShowBarOnDockDisplay(bool on) {
    setBool(Keys::showBarOnDockDisplay, on);
}
void Preferences::setOnlyRealWindows(bool on) {
    setBool(Keys::onlyRealWindows, on);
}
void Preferences::setNormalAppsOnly(bool on) {
    setBool(Keys::normalAppsOnly, on);
}
void Preferences::setDigitalClock(bool on) {
    setBool(Keys::digitalClock, on);
}
void Preferences::setLeaveStrip(bool on) {
    setBool(Keys::leaveStripVisible, on);
}
void Preferences::setShowDownloads(bool on) {
    setBool(Keys::showDownloads, on);
}
void Preferences::setFoldersPerDisplay(bool on) {
    setBool(Keys::foldersPerDisplay, on);
}
void Preferences::setShowTrash(bool on) {
    setBool(Keys::showTrash, on);
}
void Preferences::setShowShortcuts(bool on) {
    setBool(Keys::showShortcuts, on);
}
void Preferences::setBetaUpdates(bool on) {
    setBool(Keys::betaUpdates, on);
}
// The size is snapped before it is stored, so the domain holds the value that iconSize reports and
// not the raw position of a control.
void Preferences::setIconSize(double size) {
    defaults_->set(Keys::iconSize, PlistValue(IconSizeRange::snap(size)));
}
// The count arrives as a double and is clamped first, then widened to the 64-bit integer that is
// stored.
void Preferences::setRecentAppCount(double count) {
    defaults_->set(Keys::recentAppCount, PlistValue(int64_t(RecentAppCountRange::clamp(count))));
}
// The raw text written here must be one that multiWindowClickFromRaw recognises, or the getter
// would return its default. The same pairing holds for the three enum setters below.
void Preferences::setMultiWindowClick(MultiWindowClick click) {
    setText(Keys::multiWindowClick, rawValue(click));
}
void Preferences::setSecondClick(SecondClick click) {
    setText(Keys::secondClick, rawValue(click));
}
void Preferences::setHidingMode(HidingMode mode) {
    setText(Keys::hidingMode, rawValue(mode));
}
void Preferences::setOperatingMode(OperatingMode mode) {
    setText(Keys::operatingMode, rawValue(mode));
}

// Collects its fields through the typed getters, so defaults and checks apply here too. The result
// is a copy that does not follow later changes; after one, it has to be built again. A new field
// of EffectiveSettings also needs a line here, or it keeps its initial value.
EffectiveSettings Preferences::effective() const {
    EffectiveSettings s;
    s.hidingMode = hidingMode();
    s.fadeUntilHovered = fadeUntilHovered();
    s.glassEffect = glassEffect();
    s.toggleBarsShortcut = toggleBarsShortcut();
    s.showRecentApps = showRecentApps();
    s.showMinimizedWindows = showMinimizedWindows();
    s.showNotificationBadges = showNotificationBadges();
    s.secondClick = secondClick();
    return s;
}

// The wrapper owns the handler and drops the new raw value, so an observer cannot bypass the
// checks of the getters. Whatever the handler captures must stay valid for as long as it can be
// called.
Platform::ObserverToken Preferences::observe(const std::string& key, std::function<void()> handler) const {
    return defaults_->observe(key, [handler = std::move(handler)](const PlistValue&) { handler(); });
}

// Only the key is passed on. It can be any key of the domain, so a handler should ignore those it
// does not know.
Platform::ObserverToken Preferences::observeAll(std::function<void(const std::string& key)> handler) const {
    return defaults_->observeAll(
        [handler = std::move(handler)](const std::string& key, const PlistValue&) { handler(key); });
}
