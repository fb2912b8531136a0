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
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/DockPanel.h"
#include "UI/Bar/IconMenuTarget.h"
#include "UI/Bar/ItemListPanel.h"
#include "UI/Bar/ShortcutNotice.h"

namespace {

constexpr double shortcutsIconPoints = 24;
constexpr double shortcutsIconScale = 2;
// Wait between the add menu closing and the check whether the pointer is still over the list.
constexpr double shortcutsCloseCheckDelay = 0.2;

ShortcutNotice& shortcutsNotice(BarController& c) {
    if (!c.notice) c.notice = std::make_unique<ShortcutNotice>(*c.services().panels, *c.services().loop);
    return *c.notice;
}

std::string shortcutsAppTitle(const Platform::FileSystem& fs, const std::string& path) {
    std::string name = fs.displayName(path);
    const std::string ext = Platform::SystemLocations::current().appBundleExtension;
    // The size test comes first because a name shorter than the extension would make the
    // subtraction wrap and compare throw. With ".app" as the extension, "Notes.app" has 9
    // characters, so the last 4 go and "Notes" is left; a name without the suffix stays as it is.
    if (!ext.empty() && name.size() >= ext.size() &&
        name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
        name.erase(name.size() - ext.size());
    return name;
}

} // namespace

// Fills two lists that can be matched by index: items[i] is the row for entries[i]. The closing
// add row has no entry, so items is one longer than entries. Three stored entries of which one app
// is missing give three items but two entries.
BarController::ShortcutRows BarController::makeShortcutRows(const std::vector<ShortcutEntry>& entries,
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
            // Skipping before either list grows keeps the two in step.
            if (!resolved) continue;
            rows.items.push_back(row(resolved->title, resolved->path));
        } else if (const auto* s = std::get_if<ShortcutEntry::AppleShortcut>(&entry.value)) {
            rows.items.push_back(row(s->name, shortcutsApp));
        } else {
            // Any kind not matched above is taken to be an App; a new kind without its own branch
            // would make std::get throw.
            const auto& path = std::get<ShortcutEntry::App>(entry.value).path;
            if (!fs.fileExists(path)) continue;
            rows.items.push_back(row(shortcutsAppTitle(fs, path), path));
        }
        rows.entries.push_back(entry);
    }
    rows.items.push_back(row("Add Shortcut…", shortcutsApp));
    return rows;
}

void BarController::runShortcut(const ShortcutEntry& entry, DockPanel& panel) {
    if (const auto* b = std::get_if<ShortcutEntry::Builtin>(&entry.value)) {
        // Handled before the lookup and left by return either way, so this id never reaches
        // openApp, even when no callback is set.
        if (b->id == "tavrelinSettings") {
            if (onOpenTavrelinSettings()) onOpenTavrelinSettings()();
            return;
        }
        if (const auto resolved = ShortcutsMenu::builtin(b->id, *services().fileSystem))
            openApp(resolved->path);
        return;
    }
    if (const auto* app = std::get_if<ShortcutEntry::App>(&entry.value)) {
        openApp(app->path);
        return;
    }
    const auto arguments = ShortcutsCLI::runArguments(std::get<ShortcutEntry::AppleShortcut>(entry.value));
    const auto weak = life().weak();
    std::weak_ptr<DockPanel> weakPanelRef = weakPanel(panel);
    auto* runner = &services().desktop->toolRunner();
    auto* loop = services().loop;
    // The tool runs outside this call, with only copied arguments and raw runner and loop
    // pointers, which must outlive it. The controller and panel may be gone by the time it ends,
    // so they are held weakly and looked up again inside the posted part.
    loop->global([weak, weakPanelRef, runner, loop, arguments] {
        const auto result = ShortcutsCLI::run(*runner, arguments, ShortcutsCLI::runTimeout);
        if (result.status == 0) return;
        loop->post([weak, weakPanelRef] {
            auto* self = weak.get();
            auto p = weakPanelRef.lock();
            if (self && p) shortcutsNotice(*self).show("That shortcut could not be run.", *p);
        });
    });
}

void BarController::openApp(const std::string& path) {
    if (path.empty()) return;
    services().desktop->workspace().launchApplication(path,
                                                      [](std::optional<int32_t>, const std::string&) {});
}

// Refreshes the cached choices through the loop, one request at a time: the flag goes up before
// the work is handed over and comes down when its result is posted back.
void BarController::loadAppleShortcutChoices() {
    if (loadingAppleShortcutChoices) return;
    loadingAppleShortcutChoices = true;
    const auto weak = life().weak();
    auto* runner = &services().desktop->toolRunner();
    auto* loop = services().loop;
    loop->global([weak, runner, loop] {
        const auto result =
            ShortcutsCLI::run(*runner, ShortcutsCLI::listArguments(), ShortcutsCLI::listTimeout);
        // A failed run leaves this empty, and the empty list is still stored, so the menu then
        // says that none were found instead of showing the loading row.
        std::vector<std::pair<std::string, std::optional<std::string>>> choices;
        if (result.status == 0)
            for (const auto& s : ShortcutRules::parseShortcutsList(result.output))
                choices.emplace_back(s.name, s.identifier);
        loop->post([weak, choices = std::move(choices)] {
            auto* self = weak.get();
            if (!self) return;
            self->loadingAppleShortcutChoices = false;
            self->appleShortcutChoices = choices;
        });
    });
}

void BarController::popAddShortcutMenu(DockPanel& panel, int row) {
    panel.keepListOpen = true;
    // The answer comes back through the loop, so this menu is built from the choices of an earlier
    // load. The first opening shows the loading row; a later one shows the list, possibly one load
    // behind.
    loadAppleShortcutChoices();
    auto target = std::make_shared<IconMenuTarget>();
    const auto weak = life().weak();
    std::weak_ptr<DockPanel> weakPanelRef = weakPanel(panel);
    Platform::MenuSpec menu;
    if (!appleShortcutChoices) {
        // Tag 0 marks a row without an action: only tags above 0 are fired below.
        auto loading = Platform::MenuItemSpec::item("Loading…", 0);
        loading.enabled = false;
        menu.items.push_back(std::move(loading));
    } else {
        std::set<std::string> present;
        for (const auto& e : shortcutStore().entries())
            present.insert(e.key());
        bool any = false;
        for (const auto& [name, identifier] : *appleShortcutChoices) {
            const ShortcutEntry entry = ShortcutEntry::appleShortcut(name, identifier);
            // Matched by key, so a shortcut already in the list is not offered again.
            if (present.count(entry.key())) continue;
            any = true;
            menu.items.push_back(Platform::MenuItemSpec::item(name, target->add([weak, weakPanelRef, entry] {
                auto* self = weak.get();
                if (!self) return;
                // The store changes first, then the cached rows are dropped, so that showList
                // works from rows that include the new entry.
                self->shortcutStore().add(entry);
                self->shortcutRows.reset();
                if (auto p = weakPanelRef.lock()) p->showList(BarListKind::shortcuts());
            })));
        }
        if (!any) {
            auto none = Platform::MenuItemSpec::item("No shortcuts found", 0);
            none.enabled = false;
            menu.items.push_back(std::move(none));
        }
    }
    menu.items.push_back(Platform::MenuItemSpec::separator());
    const std::string shortcutsApp = Platform::SystemLocations::current().shortcutsApp;
    menu.items.push_back(Platform::MenuItemSpec::item("Open Shortcuts App", target->add([weak, shortcutsApp] {
        if (auto* self = weak.get()) self->openApp(shortcutsApp);
    })));
    const auto tag = panel.popUpMenuFromListRow(menu, row);
    // The action runs on a later turn, after this method has returned. The lambda's copy of target
    // keeps the registered actions alive until then.
    if (tag && *tag > 0) services().loop->post([target, t = *tag] { target->fire(t); });
    // Closes the list if the pointer ended up outside it, unless the panel is gone or shows
    // another list. Without a pointer service the test uses Point{}.
    services().loop->postAfter(shortcutsCloseCheckDelay, [weak, weakPanelRef] {
        auto* self = weak.get();
        auto p = weakPanelRef.lock();
        if (!self || !p || p->shownList() != BarListKind::shortcuts()) return;
        const Point at = self->services().pointer ? self->services().pointer->location() : Point{};
        if (!p->listPanel().window().frame().contains(at)) p->closeList();
    });
}
