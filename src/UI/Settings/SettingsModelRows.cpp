/*
 * Builds the rows that the panes show for pinned apps, folders and shortcuts out of the bars'
 * stores. Where a list depends on a selection, the reload first replaces a selection that is no
 * longer offered, then reads the store. Rows are assigned only when they differ, because every
 * assignment of a published field wakes the observers. The folder scope worked out here also
 * decides where newly picked folders are added. The choices still on offer are derived from the
 * published rows, so those must be loaded first.
 */
#include <algorithm>
#include <set>

#include "Engine/Actions/AppName.h"
#include "Engine/Bar/DisplayUUIDText.h"
#include "Engine/Rules/ShortcutsMenu.h"
#include "Platform/Desktop.h"
#include "Platform/SystemIcons.h"
#include "Platform/SystemLocations.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/PinnedGroups.h"
#include "Settings/ShortcutRules.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Settings/SettingsBars.h"
#include "UI/Settings/SettingsModel.h"

void SettingsModel::reloadPinned() {
    auto result = bars_.pinnedBarChoices();
    if (barChoices.get() != result.choices) barChoices = result.choices;
    const auto& choices = barChoices.get();
    const auto& selected = selectedBarKey.get();
    const bool listed = selected && std::any_of(choices.begin(), choices.end(),
                                                [&](const BarChoice& c) { return c.key == *selected; });
    // Through the observer: a real change reloads once more inside this call.
    if (!listed) selectedBarKey = result.start;

    // The selection is read afresh, as the lines above may just have replaced it.
    const auto list = bars_.pinnedStore().entries(selectedBarKey.get());
    std::map<std::string, Platform::ImageRef> icons;
    auto* fs = services_.fileSystem;
    auto* desktop = services_.desktop;
    auto exists = [fs](const std::string& path) { return fs && !path.empty() && fs->fileExists(path); };
    auto appRow = [&](const PinnedApp& app, bool member, bool up, bool down) {
        // The stored path is tried first; if nothing is there, the desktop is asked where the
        // bundle identifier lives now, which finds an app that has moved. Both need a file system,
        // without which every app counts as not found.
        std::optional<std::string> location;
        if (exists(app.path))
            location = app.path;
        else if (desktop)
            if (auto found = desktop->workspace().appPath(app.bundleID); found && exists(*found))
                location = found;
        PinnedRow row;
        row.bundleID = app.bundleID;
        // A missing app is still named from its stored path, so its row stays recognisable;
        // without a desktop the bundle identifier serves as the name.
        row.name = desktop ? AppName::of(desktop->appBundles(), location.value_or(app.path)) : app.bundleID;
        row.found = location.has_value();
        row.canMoveUp = up;
        row.canMoveDown = down;
        row.isGroupMember = member;
        if (location)
            icons[app.bundleID] = fileIcon(*location, 28);
        else if (services_.systemIcons)
            icons[app.bundleID] = services_.systemIcons->genericApplicationIcon();
        return row;
    };
    std::vector<PinnedRow> rows;
    const auto units = PinnedGroups::units(list);
    const int n = static_cast<int>(units.size());
    // A group moves as one unit, so the move flags follow the unit's index. For units A, group g
    // with B and C, then D, the rows are: A down only, the header of g both ways, B and C neither,
    // D up only.
    for (int i = 0; i < n; ++i) {
        const auto& unit = units[i];
        if (unit.groupID) {
            PinnedRow header;
            // The prefix marks the row's key as a group's, not an app's bundle identifier.
            header.bundleID = "group:" + *unit.groupID;
            header.name = bars_.pinnedStore().groupName(*unit.groupID);
            header.found = true;
            header.canMoveUp = i > 0;
            header.canMoveDown = i < n - 1;
            header.isGroupHeader = true;
            rows.push_back(header);
            for (const auto& m : unit.members)
                rows.push_back(appRow(m, true, false, false));
        } else {
            for (const auto& m : unit.members)
                rows.push_back(appRow(m, false, i > 0, i < n - 1));
        }
    }
    // The icons are replaced before the rows, since assigning the rows makes the views redraw and
    // they must find the matching icons by then.
    pinnedIcons = std::move(icons);
    if (pinnedRows.get() != rows) pinnedRows = std::move(rows);
}

std::vector<SettingsModel::DisplayChoice> SettingsModel::folderDisplayChoices() const {
    std::vector<DisplayChoice> out;
    if (!services_.desktop) return out;
    for (const auto& row : displays.get())
        out.push_back({DisplayUUIDText::of(row.id, services_.desktop->windowServer()), row.name});
    return out;
}

FolderScope SettingsModel::folderScope() const {
    // The order of the checks matters: the shared list whenever folders are not kept per display,
    // then the selected display, then the first display, which is also the one reloadFolders()
    // would select. With no display or no desktop it falls back to the shared list.
    if (!foldersPerDisplay.get()) return FolderScope::shared();
    if (folderDisplayUUID.get()) return FolderScope::display(*folderDisplayUUID.get());
    if (!displays.get().empty() && services_.desktop)
        return FolderScope::display(
            DisplayUUIDText::of(displays.get().front().id, services_.desktop->windowServer()));
    return FolderScope::shared();
}

void SettingsModel::reloadFolders() {
    const auto choices = folderDisplayChoices();
    const auto& current = folderDisplayUUID.get();
    const bool listed = current && std::any_of(choices.begin(), choices.end(),
                                               [&](const DisplayChoice& c) { return c.uuid == *current; });
    // Covers both no selection and a display that has gone. It moves to the first display, or to
    // none when there are no choices.
    if (!listed)
        folderDisplayUUID = choices.empty() ? std::nullopt : std::optional<std::string>(choices.front().uuid);

    auto& store = bars_.folderStore();
    const FolderScope scope = folderScope();
    std::vector<BarFolder> list;
    // A display without a list of its own shows the shared one. An own list that exists but is
    // empty is shown empty, not replaced by the shared list.
    if (scope.displayUUID)
        list = store.ownList(*scope.displayUUID).value_or(store.sharedList());
    else
        list = store.sharedList();
    std::vector<FolderRow> rows;
    const int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        const auto& path = list[i].path;
        FolderRow row;
        row.path = path;
        row.name = services_.fileSystem ? services_.fileSystem->displayName(path) : path;
        row.exists = services_.fileSystem && services_.fileSystem->fileExists(path);
        // The first row cannot go up nor the last down, so a single row has both flags false.
        row.canMoveUp = i > 0;
        row.canMoveDown = i < n - 1;
        rows.push_back(row);
    }
    if (folderRows.get() != rows) folderRows = std::move(rows);
}

void SettingsModel::reloadShortcuts() {
    const auto entries = bars_.shortcutStore().entries();
    const auto where = Platform::SystemLocations::current();
    auto* fs = services_.fileSystem;
    std::vector<ShortcutRow> rows;
    const int n = static_cast<int>(entries.size());
    for (int i = 0; i < n; ++i) {
        const auto& entry = entries[i];
        ShortcutRow row;
        row.key = entry.key();
        row.canMoveUp = i > 0;
        row.canMoveDown = i < n - 1;
        if (auto b = std::get_if<ShortcutEntry::Builtin>(&entry.value)) {
            std::optional<ShortcutsMenu::Entry> known;
            // A builtin that cannot be resolved, or any builtin when there is no file system,
            // keeps its row: titled with its id, given the shortcuts app's icon and marked as not
            // existing.
            if (fs) known = ShortcutsMenu::builtin(b->id, *fs);
            row.title = known ? known->title : b->id;
            row.iconPath = known ? known->path : where.shortcutsApp;
            row.exists = known.has_value();
        } else if (auto s = std::get_if<ShortcutEntry::AppleShortcut>(&entry.value)) {
            row.title = s->name;
            row.iconPath = where.shortcutsApp;
            // Not checked against the desktop's list here; the entry has no file path that could
            // be tested.
            row.exists = true;
        } else {
            const auto& path = std::get<ShortcutEntry::App>(entry.value).path;
            std::string name = fs ? fs->displayName(path) : path;
            const std::string& ext = where.appBundleExtension;
            // With an extension of ".app", "Notes.app" becomes "Notes", while a name that is only
            // ".app" stays whole, so a title is never cut to nothing.
            if (!ext.empty() && name.size() > ext.size() && name.ends_with(ext))
                name.resize(name.size() - ext.size());
            row.title = name;
            row.iconPath = path;
            row.exists = fs && fs->fileExists(path);
        }
        rows.push_back(row);
    }
    if (shortcutRows.get() != rows) shortcutRows = std::move(rows);
}

std::vector<SettingsModel::BuiltinChoice> SettingsModel::availableBuiltins() const {
    std::set<std::string> keys;
    for (const auto& row : shortcutRows.get())
        keys.insert(row.key);
    std::vector<BuiltinChoice> out;
    for (const auto& id : ShortcutRules::builtinIDs()) {
        // The text must match the form ShortcutEntry::key() gives a builtin, or one already listed
        // would be offered again.
        if (keys.contains("builtin:" + id)) continue;
        if (!services_.fileSystem) continue;
        // A builtin that does not resolve on this system is left out instead of being offered as a
        // dead entry.
        if (auto known = ShortcutsMenu::builtin(id, *services_.fileSystem)) out.push_back({id, known->title});
    }
    return out;
}

std::vector<SettingsModel::QuickFolder> SettingsModel::quickFolders() const {
    const auto places = Platform::SystemLocations::current();
    // The titles are fixed, while the paths come from the platform's table and are not tested for
    // existence here.
    return {{"Downloads", places.downloadsFolder},
            {"Documents", places.documentsFolder},
            {"Desktop", places.desktopFolder},
            {"Applications", places.mainApplicationFolder}};
}
