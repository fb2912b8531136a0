/*
 * Holds the state of the settings screens as observable fields and keeps it in step with
 * preferences, the bars and the desktop. An edit to a stored setting goes through `funnel` to
 * `changed` with its old and new values, while `refresh` carries data the other way, from the
 * sources into the fields. Both kinds of field also bump one counter, which is what
 * `observeChanges` follows. Notifications from the stores and the bars reload just the rows they
 * concern. Callbacks that may arrive late hold a weak handle to the model, which the destructor
 * ends.
 */
#include "UI/Settings/SettingsModel.h"

#include <utility>

#include "Engine/Bar/DisplayUUIDText.h"
#include "Engine/Icons/SmallIconCache.h"
#include "Engine/Rules/DisplayNaming.h"
#include "Platform/Desktop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Settings/SettingsBars.h"

SettingsModel::SettingsModel(Preferences& preferences, SettingsBars& bars, Services services)
    : preferences_(preferences), bars_(bars), services_(std::move(services)) {
    // A cache passed in wins, then one for the desktop, then one made with null, so `icons_` is
    // never null when `fileIcon` uses it.
    icons_ = services_.smallIcons;
    if (!icons_ && services_.desktop) icons_ = SmallIconCache::forDesktop(*services_.desktop);
    if (!icons_) icons_ = std::make_shared<SmallIconCache>(nullptr);

    // The fields are observed before the first `refresh`, so the values it loads already pass
    // through the observers.
    funnelSettings();
    publishViewFields();
    refresh();
    followBarsAndStores();
}

void SettingsModel::funnelSettings() {
    funnel(showBarOnMain, Key::showBarOnMain);
    funnel(iconSize, Key::iconSize);
    funnel(showMinimized, Key::showMinimized);
    funnel(appScope, Key::appScope);
    funnel(onlyRealWindows, Key::onlyRealWindows);
    funnel(multiWindowClick, Key::multiWindowClick);
    funnel(secondClick, Key::secondClick);
    funnel(glassEffect, Key::glassEffect);
    funnel(hidingMode, Key::hidingMode);
    funnel(leaveStrip, Key::leaveStrip);
    funnel(fadeUntilHovered, Key::fadeUntilHovered);
    funnel(showRecentApps, Key::showRecentApps);
    funnel(showDownloads, Key::showDownloads);
    funnel(showTrash, Key::showTrash);
    funnel(showShortcuts, Key::showShortcuts);
    funnel(foldersPerDisplay, Key::foldersPerDisplay);
    funnel(recentAppCount, Key::recentAppCount);
    funnel(showBadges, Key::showBadges);
    funnel(toggleShortcut, Key::toggleShortcut);
    funnel(betaUpdates, Key::betaUpdates);
    funnel(operatingMode, Key::operatingMode);
}

void SettingsModel::publishViewFields() {
    // The two selections reload their rows instead of storing anything.
    {
        // The observer keeps the last value it saw, so setting the same selection again reloads
        // nothing. It is updated before the reload, so a nested change is compared with the
        // current selection.
        auto last = std::make_shared<std::optional<std::string>>(folderDisplayUUID.get());
        fieldTokens_.push_back(folderDisplayUUID.observe([this, last](const std::optional<std::string>& now) {
            const bool differs = *last != now;
            *last = now;
            if (differs) reloadFolders();
        }));
        publish(folderDisplayUUID);
    }
    {
        auto last = std::make_shared<std::optional<BarKey>>(selectedBarKey.get());
        fieldTokens_.push_back(selectedBarKey.observe([this, last](const std::optional<BarKey>& now) {
            const bool differs = *last != now;
            *last = now;
            if (differs) reloadPinned();
        }));
        publish(selectedBarKey);
    }
    publish(downloadsDenied);
    publish(folderRows);
    publish(shortcutRows);
    publish(appleShortcuts);
    publish(shortcutMessage);
    publish(barChoices);
    publish(pinnedRows);
    publish(displays);
    publish(anySavedPosition);
    publish(loginStatus);
    publish(loginError);
    publish(accessibilityGranted);
    publish(screenRecordingGranted);
    publish(unopenedPane);
}

void SettingsModel::followBarsAndStores() {
    // A bar dragged to a new place, or a reset elsewhere, shows in the Position rows at once.
    const auto weak = life_.weak();
    // The callback holds a weak handle instead of `this`, so a call after the model has ended does
    // nothing.
    positionObserver_ = bars_.observePositions([weak] {
        if (auto* self = weak.get()) self->reloadDisplays();
    });
    if (services_.notifications) {
        auto& center = *services_.notifications;
        // Filtered to the real bars' own stores: the sample bars' stores never reach this model.
        pinnedObserver_ =
            center.observe(PinnedAppsStore::didChange, &bars_.pinnedStore(), [weak](const auto&) {
                if (auto* self = weak.get()) self->reloadPinned();
            });
        shortcutObserver_ =
            center.observe(ShortcutsListStore::didChange, &bars_.shortcutStore(), [weak](const auto&) {
                if (auto* self = weak.get()) self->reloadShortcuts();
            });
        folderObserver_ =
            center.observe(FolderListStore::didChange, &bars_.folderStore(), [weak](const auto&) {
                if (auto* self = weak.get()) self->reloadFolders();
            });
    }
}

SettingsModel::~SettingsModel() {
    // Ended before the members are destroyed, so that weak handles held by observers and posted
    // work give null from here on.
    life_.end();
}

template <class T> void SettingsModel::publish(Observable<T>& field) {
    fieldTokens_.push_back(field.observe([this](const T&) { announceChange(); }));
}

// Reports each change of a field to `changed` with the value before it. If `iconSize` goes from 48
// to 64, `last` holds 48, the exchange stores 64, and `changed` gets 48 and 64. The previous value
// is stored before the call, so a nested edit of the same field starts from the right one.
template <class T> void SettingsModel::funnel(Observable<T>& field, Key key) {
    auto last = std::make_shared<T>(field.get());
    fieldTokens_.push_back(field.observe([this, key, last](const T& now) {
        const T old = std::exchange(*last, now);
        // A depth and not a flag, because `changed` may set another funnelled field; `refresh`
        // must wait until the outermost call has returned.
        ++observerDepth_;
        changed(key, old, now);
        --observerDepth_;
    }));
    publish(field);
}

void SettingsModel::announceChange() {
    // The number itself means nothing; adding one makes each announcement a new value for the
    // counter's observers.
    changes_.set(changes_.get() + 1);
}

Platform::ObserverToken SettingsModel::observeChanges(std::function<void()> handler) {
    return changes_.observe([handler = std::move(handler)](int) { handler(); });
}

void SettingsModel::refresh() {
    // A refresh now would overwrite fields while one of their observers is still running. It is
    // posted to the loop instead, and several requests made before it runs become one. Without a
    // loop, such a request is dropped.
    if (observerDepth_ > 0) {
        // Called back from inside a field's own observer (the mode hook): finish that first.
        if (refreshQueued_ || !services_.loop) return;
        refreshQueued_ = true;
        const auto weak = life_.weak();
        services_.loop->post([weak] {
            if (auto* self = weak.get()) {
                // Cleared first, so that a request made during this refresh can be queued again.
                self->refreshQueued_ = false;
                self->refresh();
            }
        });
        return;
    }
    reloadPreferences();
    reloadPinned();
    reloadDisplays();
    // Without the login service the field keeps the value it had.
    if (services_.loginItems) loginStatus = services_.loginItems->status();
    accessibilityGranted = accessibilityInForce();
    screenRecordingGranted = services_.desktop && services_.desktop->windowServer().screenCaptureAccess();
    checkDownloadsAccess();
    reloadFolders();
    reloadShortcuts();
    loadAppleShortcuts();
}

bool SettingsModel::accessibilityInForce() const {
    // Strict mode reports no access even when the system has granted it. A mode not yet stored
    // does not count as strict, so the system's answer then decides.
    const bool strict = preferences_.operatingMode() == OperatingMode::strict;
    return !strict && services_.desktop && services_.desktop->accessibility().isProcessTrusted();
}

void SettingsModel::reloadPreferences() {
    // Marks the assignments below as values read from preferences, because they reach `changed`
    // through the same observers as a person's edits.
    loading = true;
    showBarOnMain = preferences_.showBarOnDockDisplay();
    iconSize = preferences_.iconSize();
    showMinimized = preferences_.showMinimizedWindows();
    appScope = preferences_.normalAppsOnly() ? AppScope::normalOnly : AppScope::allWithWindows;
    onlyRealWindows = preferences_.onlyRealWindows();
    multiWindowClick = preferences_.multiWindowClick();
    secondClick = preferences_.secondClick();
    glassEffect = preferences_.glassEffect();
    hidingMode = preferences_.hidingMode();
    leaveStrip = preferences_.leaveStrip();
    fadeUntilHovered = preferences_.fadeUntilHovered();
    showRecentApps = preferences_.showRecentApps();
    showDownloads = preferences_.showDownloads();
    showTrash = preferences_.showTrash();
    showShortcuts = preferences_.showShortcuts();
    foldersPerDisplay = preferences_.foldersPerDisplay();
    recentAppCount = static_cast<double>(preferences_.recentAppCount());
    showBadges = preferences_.showNotificationBadges();
    toggleShortcut = preferences_.toggleBarsShortcut();
    betaUpdates = preferences_.betaUpdates();
    const bool trusted = services_.desktop && services_.desktop->accessibility().isProcessTrusted();
    operatingMode =
        preferences_.operatingMode().value_or(trusted ? OperatingMode::normal : OperatingMode::strict);
    loading = false;
}

void SettingsModel::reloadDisplays() {
    std::vector<Platform::ScreenInfo> kept;
    if (services_.desktop)
        for (const auto& s : services_.desktop->screens().screens())
            if (s.displayID) kept.push_back(s);
    std::vector<std::string> names;
    for (const auto& s : kept)
        names.push_back(s.name);
    names = DisplayNaming::uniqueNames(names);
    std::vector<DisplayRow> rows;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const uint32_t id = *kept[i].displayID;
        rows.push_back({id, names[i], bars_.hasSavedPosition(id), bars_.position(id)});
    }
    displays = std::move(rows);
    // Counts displays that are not connected too, so this can be true while no row has a saved
    // position.
    anySavedPosition = !bars_.savedPositionUUIDs().empty();
}

void SettingsModel::openSettingsPane(Platform::SettingsPane pane) {
    const bool opened = services_.desktop && services_.desktop->openSettingsPane(pane);
    // A pane that opens clears an earlier failure; with no desktop the request counts as unopened.
    unopenedPane = opened ? std::nullopt : std::optional(pane);
}

const Platform::DesktopWords& SettingsModel::words() const {
    // Static, because the function returns a reference that must stay valid after the call.
    static const Platform::DesktopWords original = Platform::DesktopWords::original();
    return services_.desktop ? services_.desktop->words() : original;
}

Platform::ImageRef SettingsModel::fileIcon(const std::string& path, double points) {
    return icons_->image(path, points, 2);
}

std::optional<std::string> SettingsModel::damagedSettingsNote() const {
    const auto recovery = preferences_.defaults()->recovery();
    if (!recovery) return std::nullopt;
    std::string note = "The settings file " + recovery->file + " was damaged";
    if (recovery->line > 0)
        note += " at line " + std::to_string(recovery->line) + ", column " + std::to_string(recovery->column);
    else if (!recovery->damage.empty())
        note += " (" + recovery->damage + ")";
    note += ". It was kept as " + recovery->setAside + ". ";
    // An empty generation means there was no earlier copy to fall back on, so the note speaks of
    // default settings.
    if (!recovery->generation.empty())
        note += "The settings last read without damage are in force, from " + recovery->generation + ".";
    else
        note += "No earlier copy was found, so Tavrelin started with its default settings.";
    return note;
}

std::optional<std::string> SettingsModel::unsavedSettingsNote() const {
    return preferences_.defaults()->savingProblem();
}
