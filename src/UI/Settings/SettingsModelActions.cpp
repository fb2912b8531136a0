/*
 * Carries out what the panes ask for: probing and picking folders, picking apps, listing the
 * desktop's shortcuts, moving bars and switching the login item. Slow work runs on the loop's
 * global queue, and its result is posted back before it reaches a published field; the posted step
 * does nothing if the model has gone. Picked items are added to the bars' stores, not to the
 * published rows. Position changes go to the bars first, and reloadDisplays then rebuilds the
 * rows. Service pointers may be null and are checked before use.
 */
#include "Base/DesktopWords.h"
#include "Engine/Actions/ShortcutsCLI.h"
#include "Engine/Rules/DownloadsFolder.h"
#include "Platform/AppBundles.h"
#include "Platform/Desktop.h"
#include "Platform/MenuPresenter.h"
#include "Platform/MenuSpec.h"
#include "Platform/RunLoop.h"
#include "Platform/SystemLocations.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/PinnedPickerDelegate.h"
#include "Settings/ShortcutRules.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Settings/FilePicker.h"
#include "UI/Settings/SettingsBars.h"
#include "UI/Settings/SettingsModel.h"

namespace {

/// Several apps, starting in the main applications folder of the platform's table (else the first of
/// its folders that exists): the start of every picker that adds apps.
FilePickRequest appsPickRequest(const Platform::SystemLocations& places, const Platform::FileSystem* fs) {
    FilePickRequest request;
    request.prompt = "Add";
    std::vector<std::string> folders{places.mainApplicationFolder};
    folders.insert(folders.end(), places.applicationFolders.begin(), places.applicationFolders.end());
    // Without a file system the first non-empty name is taken unchecked. With one, a main folder
    // of "" and others "/a" and "/b", of which only "/b" exists, gives "/b". If none passes,
    // startFolder keeps the request's default.
    for (const auto& folder : folders)
        if (!folder.empty() && (!fs || fs->isDirectory(folder))) {
            request.startFolder = folder;
            break;
        }
    request.chooseFiles = true;
    request.chooseFolders = false;
    request.multiple = true;
    request.applicationsOnly = true;
    request.appExtension = places.appBundleExtension;
    return request;
}

} // namespace

void SettingsModel::checkDownloadsAccess() {
    if (!showDownloads.get()) {
        downloadsDenied = false;
        return;
    }
    // One probe runs at a time and further calls are dropped. The flag is cleared only in the
    // posted step, so any new way out of the background part must still post, or no later probe
    // would start.
    if (checkingDownloads || !services_.loop || !services_.fileSystem) return;
    checkingDownloads = true;
    // Everything the background part needs is copied out here, because the model may be destroyed
    // while the listing runs. The loop and file system are plain pointers and must outlive the
    // task.
    auto* loop = services_.loop;
    auto* fs = services_.fileSystem;
    const std::string folder = Platform::SystemLocations::current().downloadsFolder;
    const auto weak = life_.weak();
    loop->global([loop, fs, folder, weak] {
        // Listing a protected folder is also what makes the system ask for access the first time.
        const bool readable = DownloadsFolder::list(*fs, folder, 1).has_value();
        loop->post([weak, readable] {
            auto* self = weak.get();
            if (!self) return;
            SettingsModel& m = *self;
            m.checkingDownloads = false;
            // The setting is read again because it may have been switched off during the probe: a
            // failed listing then gives false, not a notice about a folder no longer shown.
            m.downloadsDenied = m.showDownloads.get() && !readable;
        });
    });
}

void SettingsModel::loadAppleShortcuts() {
    if (loadingAppleShortcuts || !services_.loop || !services_.desktop) return;
    loadingAppleShortcuts = true;
    auto* loop = services_.loop;
    // Captured by reference below, so the desktop's tool runner has to stay alive until the
    // background run ends.
    auto& tools = services_.desktop->toolRunner();
    const double timeout = services_.shortcutsTimeout;
    const auto weak = life_.weak();
    loop->global([loop, &tools, timeout, weak] {
        std::vector<AppleShortcutChoice> list;
        // The run is bounded: a tool that hangs is killed, and the listing ends empty.
        const auto result = ShortcutsCLI::run(tools, ShortcutsCLI::listArguments(), timeout);
        // Any other status leaves the list empty, and the posted step publishes that empty list in
        // place of earlier choices.
        if (result.status == 0)
            for (auto& s : ShortcutRules::parseShortcutsList(result.output))
                list.push_back({std::move(s.name), std::move(s.identifier)});
        loop->post([weak, list = std::move(list)] {
            auto* self = weak.get();
            if (!self) return;
            self->loadingAppleShortcuts = false;
            self->appleShortcuts = list;
        });
    });
}

// The listing is made only for its side effect, the system's question about access, so its result
// is dropped. Nothing comes back to the model, which is why no weak handle is taken.
void SettingsModel::askForAccess(const std::string& path) {
    if (!services_.loop || !services_.fileSystem) return;
    auto* fs = services_.fileSystem;
    services_.loop->global([fs, path] { (void)DownloadsFolder::list(*fs, path, 1); });
}

void SettingsModel::pickShortcutApp() {
    if (!services_.picker) return;
    const auto places = Platform::SystemLocations::current();
    const auto chosen = services_.picker->choose(appsPickRequest(places, services_.fileSystem));
    if (!chosen) return;
    const std::string& ext = places.appBundleExtension;
    // Without a desktop there is nothing to ask whether a path is an app, so the loop below adds
    // none.
    const Platform::AppBundles* apps = services_.desktop ? &services_.desktop->appBundles() : nullptr;
    // A link or a menu folder may carry an app's ending; only what the desktop calls an app is added.
    for (const auto& path : *chosen)
        if (path.ends_with(ext) && apps && apps->isApp(path))
            bars_.shortcutStore().add(ShortcutEntry::app(path));
}

void SettingsModel::pickFolders() {
    if (!services_.picker) return;
    FilePickRequest request;
    request.prompt = "Add";
    request.chooseFiles = false;
    request.chooseFolders = true;
    request.multiple = true;
    const auto chosen = services_.picker->choose(request);
    if (!chosen) return;
    // Each folder goes to the list folderScope() names, the one the pane is showing. Access is
    // asked for straight away, while the person is still busy with that folder.
    for (const auto& path : *chosen) {
        bars_.folderStore().add(path, folderScope());
        askForAccess(path);
    }
}

void SettingsModel::addPinnedApps() {
    if (!services_.picker || !services_.fileSystem) return;
    const auto places = Platform::SystemLocations::current();
    FilePickRequest request = appsPickRequest(places, services_.fileSystem);
    request.title = "Choose apps to keep in Tavrelin";
    // Shared ownership lets the filter closure keep the delegate alive for as long as the request,
    // or a copy of it, exists.
    auto delegate = std::make_shared<PinnedPickerDelegate>(
        places, *services_.fileSystem, services_.desktop ? &services_.desktop->appBundles() : nullptr);
    request.allows = [delegate](const std::string& path) { return delegate->shouldEnable(path); };
    const auto chosen = services_.picker->choose(request);
    if (!chosen) return;
    // The paths are validated again there, so picked and dropped apps pass the same checks
    // whatever the picker let through.
    addPinnedAppPaths(*chosen);
}

void SettingsModel::addPinnedAppPaths(const std::vector<std::string>& paths) {
    if (!services_.fileSystem) return;
    const PinnedPickerDelegate delegate(Platform::SystemLocations::current(), *services_.fileSystem,
                                        services_.desktop ? &services_.desktop->appBundles() : nullptr);
    std::optional<PinnedPickerDelegate::Error> refused;
    // Each path stands alone: of three paths with the second refused, the first and third can
    // still be pinned, and one alert follows. Only the last refusal is kept.
    for (const auto& path : paths) {
        if (auto error = delegate.validate(path)) {
            refused = error;
            continue;
        }
        if (!services_.desktop) continue;
        const auto info = services_.desktop->appBundles().infoDictionary(path);
        if (!info) continue;
        // Pins are stored under the bundle identifier, so an app whose identifier is absent, not a
        // string or empty is skipped, without an alert.
        auto it = info->find("CFBundleIdentifier");
        if (it == info->end() || !it->second.asString() || it->second.asString()->empty()) continue;
        bars_.pinnedStore().pin(*it->second.asString(), path, selectedBarKey.get());
    }
    // Said once however many were refused, as the open panel would say it.
    if (refused && services_.alerts) {
        Platform::AlertSpec spec;
        spec.style = Platform::AlertStyle::warning;
        spec.message = words().text(Platform::Phrase::chooseAppFromApplicationsFolder);
        // The desktop's own wording wins; the delegate's message stands in when that phrase is
        // empty.
        if (spec.message.empty()) spec.message = refused->message;
        spec.buttons = {"OK"};
        services_.alerts->run(spec);
    }
}

void SettingsModel::resetPosition(const DisplayRow& row) {
    if (!confirm(
            "Reset the bar position on " + row.name + "?",
            "The bar on this display will return to its default position. You can move it again at any time.",
            "Reset Position"))
        return;
    bars_.resetPosition(row.id);
    reloadDisplays();
}

void SettingsModel::resetAllPositions() {
    if (!confirm("Reset all bar positions?",
                 "Every saved bar position will be removed, including positions for displays that are not "
                 "currently connected. All bars will return to their default positions.",
                 "Reset All"))
        return;
    bars_.resetAllPositions();
    reloadDisplays();
}

void SettingsModel::setEdge(uint32_t displayID, BarEdge edge) {
    // setPosition takes edge and spot together, so the current position is read first and only one
    // half replaced.
    SnapPosition p = bars_.position(displayID);
    p.edge = edge;
    bars_.setPosition(p, displayID);
    reloadDisplays();
}

void SettingsModel::setSpot(uint32_t displayID, BarSpot spot) {
    SnapPosition p = bars_.position(displayID);
    p.spot = spot;
    bars_.setPosition(p, displayID);
    reloadDisplays();
}

bool SettingsModel::openAtLogin() const {
    const auto s = loginStatus.get();
    // Waiting for approval counts as on, because the item has been requested; otherwise the switch
    // would fall back to off right after being turned on.
    return s == Platform::LoginItemStatus::enabled || s == Platform::LoginItemStatus::requiresApproval;
}

void SettingsModel::setOpenAtLogin(bool on) {
    if (!services_.loginItems) return;
    const auto error = services_.loginItems->setEnabled(on);
    if (error)
        loginError = "The login item setting could not be changed: " + *error;
    else
        loginError = std::nullopt;
    // Read back after success and failure alike, so the switch shows the state the system reports
    // rather than the one requested.
    loginStatus = services_.loginItems->status();
}

void SettingsModel::openLoginItemsSettings() {
    if (services_.loginItems) services_.loginItems->openSystemSettings();
}

bool SettingsModel::confirm(const std::string& message, const std::string& info, const std::string& button) {
    // With no way to ask, the answer is no, so a reset is never carried out unconfirmed.
    if (!services_.alerts) return false;
    Platform::AlertSpec spec;
    spec.style = Platform::AlertStyle::warning;
    spec.message = message;
    spec.informativeText = info;
    // The order matters: index 0 is the confirming button, and the return below tests for exactly
    // that.
    spec.buttons = {button, "Cancel"};
    return services_.alerts->run(spec).buttonIndex() == 0;
}
