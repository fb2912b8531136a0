// The context menus of folder items and of pinned groups.
#include "Platform/Desktop.h"
#include "Platform/MenuPresenter.h"
#include "Platform/MenuSpec.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Actions/IconMenuTarget.h"
#include "UI/Bar/Panel/DockPanel.h"

// Builds the context menus of folder items and pinned groups, and runs what was chosen. Each menu
// item registers a closure with a shared target; popUp() returns the chosen tag, and fireLater()
// runs the matching closure after the menu has closed. Because of that delay, closures copy the
// path, display or group they need and hold this part weakly instead of keeping the panel.
// Renaming a group goes on to an alert with a text field before the store is changed.
void IconActions::showFolderMenu(DockPanel& panel, int index, const std::string& path) {
    auto target = std::make_shared<IconMenuTarget>();
    const auto weak = life_.weak();
    const std::string uuid = panel.displayUUID();
    Platform::MenuSpec menu;
    menu.items.push_back(Platform::MenuItemSpec::item(
        services_.desktop->words().text(Platform::Phrase::openInFileManager), target->add([weak, path] {
            if (auto* self = weak.get()) self->openItems({path}, std::nullopt);
        })));
    menu.items.push_back(Platform::MenuItemSpec::item("Remove from Bar", target->add([weak, path, uuid] {
        auto* self = weak.get();
        if (!self) return;
        // Preferences are read when the item runs, so the scope follows the per-display setting at
        // that moment, while the display is the one the menu was opened on.
        const BarStores& stores = self->stores_;
        // The list in force for this display; with per-display lists a display still showing the
        // shared list gets its own copy without the folder.
        const auto scope =
            stores.preferences.foldersPerDisplay() ? FolderScope::display(uuid) : FolderScope::shared();
        stores.folders->remove(path, scope);
    })));
    fireLater(target, panel.popUp(menu, index));
}

// A group without an ID gets no menu, since both items find their group by it.
void IconActions::showGroupMenu(DockPanel& panel, int index, const PinnedBarApp& group) {
    if (!group.groupID) return;
    const std::string groupID = *group.groupID;
    const std::string name = group.name;
    // Copied now, so ungrouping applies to the bar the menu was opened on.
    const std::optional<BarKey> key = panel.barKey;
    auto target = std::make_shared<IconMenuTarget>();
    const auto weak = life_.weak();
    Platform::MenuSpec menu;
    menu.items.push_back(Platform::MenuItemSpec::item("Rename Group…", target->add([weak, groupID, name] {
        if (auto* self = weak.get()) self->askGroupName(groupID, name);
    })));
    menu.items.push_back(Platform::MenuItemSpec::item("Ungroup", target->add([weak, groupID, key] {
        if (auto* self = weak.get()) self->stores_.pinned.ungroup(groupID, key);
    })));
    fireLater(target, panel.popUp(menu, index));
}

// Does nothing when no alert service is set. The field starts with the name captured when the menu
// opened.
void IconActions::askGroupName(const std::string& groupID, const std::string& current) {
    const auto& services = services_;
    if (!services.alerts) return;
    Platform::AlertSpec alert;
    alert.style = Platform::AlertStyle::warning;
    alert.message = "Rename Group";
    alert.informativeText = "Choose a name for this group.";
    alert.buttons = {"Rename", "Cancel"};
    alert.textField = current;
    // Activated before the alert runs, so the bars' process is in front to receive the typing.
    services.desktop->workspace().activate(ownPID_, Platform::ActivateOption::ignoringOtherApps);
    const auto response = services.alerts->run(alert);
    // Any response other than Rename leaves the group as it was.
    if (response.code != Platform::AlertResponse::firstButton) return;
    // The text is passed on exactly as typed, even if it is empty or unchanged.
    stores_.pinned.renameGroup(groupID, response.text);
}
