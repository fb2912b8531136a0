// The Shortcuts list: its rows, running a picked entry, and adding one of the user's shortcuts.
#include "Engine/Actions/ShortcutsCLI.h"
#include "Engine/Icons/SmallIconCache.h"
#include "Engine/Rules/ShortcutsMenu.h"
#include "Platform/Desktop.h"
#include "Platform/FileSystem.h"
#include "Platform/MenuSpec.h"
#include "Platform/Pointer.h"
#include "Platform/SystemLocations.h"
#include "Settings/ShortcutRules.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Actions/IconMenuTarget.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Panel/ShortcutNotice.h"
#include "UI/Bar/PopUps/ItemListPanel.h"

namespace {

constexpr double shortcutsIconPoints = 24;
constexpr double shortcutsIconScale = 2;
// Seconds between the add menu returning and the check whether the pointer has left the list.
constexpr double shortcutsCloseCheckDelay = 0.2;

// The extension goes only when it is the very end of the display name. With ".app" as the
// extension, "Foo.app" has 7 characters, the last 4 match, and erasing from index 3 leaves "Foo";
// a name already shown without it stays whole.
std::string shortcutsAppTitle(const Platform::FileSystem& fs, const std::string& path) {
    std::string name = fs.displayName(path);
    const std::string ext = Platform::SystemLocations::current().appBundleExtension;
    if (!ext.empty() && name.size() >= ext.size() &&
        name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
        name.erase(name.size() - ext.size());
    return name;
}

} // namespace

// Uses only its arguments and no member state, because it runs both directly for a list request
// and on a background thread when rows are made ahead. Row i of the items belongs to entry i of
// the entries, which is how a pick finds what to run; the items may hold one more row, the add
// row, at the end.
FolderLists::ShortcutRows FolderLists::makeShortcutRows(const std::vector<ShortcutEntry>& entries,
                                                        const Platform::FileSystem& fs,
                                                        SmallIconCache& icons) {
    const std::string shortcutsApp = Platform::SystemLocations::current().shortcutsApp;
    auto row = [&icons](std::string title, const std::string& iconPath) {
        ListPanelItem item;
        item.title = std::move(title);
        item.icon = icons.image(iconPath, shortcutsIconPoints, shortcutsIconScale);
        return item;
    };
    ShortcutRows rows;
    for (const auto& entry : entries) {
        if (const auto* b = std::get_if<ShortcutEntry::Builtin>(&entry.value)) {
            const auto resolved = ShortcutsMenu::builtin(b->id, fs);
            // A skipped entry must leave both vectors untouched. With three stored entries and the
            // second unresolved, there are two entries and rows 0 and 1, and the add row is row 2,
            // equal to the entry count that a pick compares with.
            if (!resolved) continue;
            rows.items.push_back(row(resolved->title, resolved->path));
        } else if (const auto* s = std::get_if<ShortcutEntry::AppleShortcut>(&entry.value)) {
            rows.items.push_back(row(s->name, shortcutsApp));
        } else {
            const auto& path = std::get<ShortcutEntry::App>(entry.value).path;
            if (!fs.fileExists(path)) continue;
            rows.items.push_back(row(shortcutsAppTitle(fs, path), path));
        }
        rows.entries.push_back(entry);
    }
    // The user's shortcuts come from their app: where the desktop has none there is nothing to add.
    if (!shortcutsApp.empty()) rows.items.push_back(row("Add Shortcut…", shortcutsApp));
    return rows;
}

// Made on first use and kept by this object. The result is null while the panels or the loop are
// absent, so callers have to check it.
ShortcutNotice* FolderLists::sharedNotice() {
    const auto& services = services_;
    if (!notice_ && services.panels && services.loop)
        notice_ = std::make_unique<ShortcutNotice>(*services.panels, *services.loop);
    return notice_.get();
}

void FolderLists::showNotice(const std::string& text, DockPanel& panel) {
    if (ShortcutNotice* notice = sharedNotice()) notice->show(text, panel);
}

void FolderLists::runShortcut(const ShortcutEntry& entry, DockPanel& panel) {
    const auto& services = services_;
    IconActions& actions = actions_;
    if (const auto* b = std::get_if<ShortcutEntry::Builtin>(&entry.value)) {
        if (b->id == "tavrelinSettings") {
            if (onOpenTavrelinSettings_) onOpenTavrelinSettings_();
            return;
        }
        // Resolved again at the pick, since the row may come from a cache built earlier; if it no
        // longer resolves, nothing is launched.
        if (const auto resolved = ShortcutsMenu::builtin(b->id, *services.fileSystem))
            actions.launchApp(resolved->path, std::nullopt);
        return;
    }
    if (const auto* app = std::get_if<ShortcutEntry::App>(&entry.value)) {
        actions.launchApp(app->path, std::nullopt);
        return;
    }
    const auto arguments = ShortcutsCLI::runArguments(std::get<ShortcutEntry::AppleShortcut>(entry.value));
    // The run can outlast both this object and the panel, so the background work holds only weak
    // references and checks them once it is back on the loop.
    const auto weak = life_.weak();
    std::weak_ptr<DockPanel> weakPanelRef = actions.weakPanel(panel);
    auto* runner = &services.desktop->toolRunner();
    auto* loop = services.loop;
    loop->global([weak, weakPanelRef, runner, loop, arguments] {
        const auto result = ShortcutsCLI::run(*runner, arguments, ShortcutsCLI::runTimeout);
        // Success is silent; any other status brings the notice, if the panel still exists.
        if (result.status == 0) return;
        loop->post([weak, weakPanelRef] {
            auto* self = weak.get();
            auto p = weakPanelRef.lock();
            if (self && p) self->showNotice("That shortcut could not be run.", *p);
        });
    });
}

// Called ahead while no choices are held, and again at each opening of the add menu to refresh
// them. The flag lets one listing run at a time and is cleared only when the result arrives on the
// loop.
void FolderLists::loadAppleShortcutChoices() {
    if (loadingAppleShortcutChoices_) return;
    loadingAppleShortcutChoices_ = true;
    const auto weak = life_.weak();
    auto* runner = &services_.desktop->toolRunner();
    auto* loop = services_.loop;
    loop->global([weak, runner, loop] {
        const auto result =
            ShortcutsCLI::run(*runner, ShortcutsCLI::listArguments(), ShortcutsCLI::listTimeout);
        // Stays empty when the listing fails, and is stored all the same: the menu then says that
        // none were found instead of still loading.
        std::vector<std::pair<std::string, std::optional<std::string>>> choices;
        if (result.status == 0)
            for (const auto& s : ShortcutRules::parseShortcutsList(result.output))
                choices.emplace_back(s.name, s.identifier);
        loop->post([weak, choices = std::move(choices)] {
            auto* self = weak.get();
            if (!self) return;
            self->loadingAppleShortcutChoices_ = false;
            self->appleShortcutChoices_ = choices;
        });
    });
}

void FolderLists::popAddShortcutMenu(DockPanel& panel, int row) {
    panel.keepListOpen = true;
    // The result is posted to the loop, so this menu is built from the choices already held and a
    // later opening shows the fresh ones.
    loadAppleShortcutChoices();
    auto target = std::make_shared<IconMenuTarget>();
    const auto weak = life_.weak();
    std::weak_ptr<DockPanel> weakPanelRef = actions_.weakPanel(panel);
    Platform::MenuSpec menu;
    if (!appleShortcutChoices_) {
        // Tag 0 marks a row without an action; only tags above 0 are fired below.
        auto loading = Platform::MenuItemSpec::item("Loading…", 0);
        loading.enabled = false;
        menu.items.push_back(std::move(loading));
    } else {
        // Keys of the entries already in the list, so that a shortcut is offered only while it is
        // not there.
        std::set<std::string> present;
        for (const auto& e : stores_.shortcuts->entries())
            present.insert(e.key());
        bool any = false;
        for (const auto& [name, identifier] : *appleShortcutChoices_) {
            const ShortcutEntry entry = ShortcutEntry::appleShortcut(name, identifier);
            if (present.count(entry.key())) continue;
            any = true;
            // The action keeps its own copy of the entry, because the choices may be replaced
            // before it fires.
            menu.items.push_back(Platform::MenuItemSpec::item(name, target->add([weak, weakPanelRef, entry] {
                auto* self = weak.get();
                if (!self) return;
                self->stores_.shortcuts->add(entry);
                // Dropped before the list is shown again, since cached rows would be reused
                // without the new entry.
                self->shortcutRows_.reset();
                if (auto p = weakPanelRef.lock()) p->showList(BarListKind::shortcuts());
            })));
        }
        if (!any) {
            auto none = Platform::MenuItemSpec::item("No shortcuts found", 0);
            none.enabled = false;
            menu.items.push_back(std::move(none));
        }
    }
    // A desktop whose table names no shortcuts app gets no command that would open nothing.
    const std::string shortcutsApp = Platform::SystemLocations::current().shortcutsApp;
    if (!shortcutsApp.empty()) {
        menu.items.push_back(Platform::MenuItemSpec::separator());
        menu.items.push_back(
            Platform::MenuItemSpec::item("Open Shortcuts App", target->add([weak, shortcutsApp] {
                if (auto* self = weak.get()) self->actions_.launchApp(shortcutsApp, std::nullopt);
            })));
    }
    const auto tag = panel.popUpMenuFromListRow(menu, row);
    auto* loop = services_.loop;
    // The action runs in a later turn of the loop, after this method has returned; capturing the
    // target keeps its actions alive until then.
    if (tag && *tag > 0) loop->post([target, t = *tag] { target->fire(t); });
    loop->postAfter(shortcutsCloseCheckDelay, [weak, weakPanelRef] {
        auto* self = weak.get();
        auto p = weakPanelRef.lock();
        // By now the panel may be gone or show another list, which must not be closed from here.
        if (!self || !p || p->shownList() != BarListKind::shortcuts()) return;
        auto* pointer = self->services_.pointer;
        const Point at = pointer ? pointer->location() : Point{};
        if (!p->listPanel().window().frame().contains(at)) p->closeList();
    });
}
