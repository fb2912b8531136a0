// Drops on a bar: pinning dropped apps, opening dropped files with an app, trashing, adding folders.
#include "Platform/AppBundles.h"
#include "Platform/Desktop.h"
#include "Platform/FileSystem.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/PinnedRules.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/BarTrash.h"

namespace {

constexpr double dropsTrashRecountDelay = 0.4;

// Gives nothing when the bundle has no readable property list or its identifier is missing, not a
// string, or empty. The app is still passed on for pinning, by path alone.
std::optional<std::string> dropsBundleID(const Platform::AppBundles& bundles, const std::string& path) {
    const auto info = bundles.infoDictionary(path);
    if (!info) return std::nullopt;
    const auto it = info->find("CFBundleIdentifier");
    if (it == info->end()) return std::nullopt;
    const auto* text = it->second.asString();
    if (!text || text->empty()) return std::nullopt;
    return *text;
}

} // namespace

// Accepts pinned apps and open apps as targets and refuses groups, tail items and entries without
// a path. True means the files were handed to openItems(), not that an app managed to open them.
bool IconActions::openDroppedFiles(const std::vector<std::string>& urls, int slotIndex, DockPanel& panel) {
    const BarModel& m = panel.model();
    const auto slot = m.slot(slotIndex);
    if (!slot) return false;
    const auto i = static_cast<std::size_t>(slot->index);
    std::optional<std::string> app;
    if (slot->kind == BarLayout::Slot::Kind::pinned && i < m.pinned().size()) {
        const auto& item = m.pinned()[i];
        if (item.isGroup() || item.url.empty()) return false;
        app = item.url;
    } else if (slot->kind == BarLayout::Slot::Kind::open && i < m.apps().size()) {
        app = m.apps()[i].bundleURL;
    }
    if (!app) return false;
    openItems(urls, app);
    return true;
}

/// Adds each folder to the list in force for the bar's display. The drop is taken even when every
/// folder was listed already: the store still keeps a list that was only implied until now.
bool IconActions::addDroppedFolders(const std::vector<std::string>& urls, DockPanel& panel) {
    // Must match the scope used when a folder is removed from the bar, or the two would edit
    // different lists.
    const auto scope = stores_.preferences.foldersPerDisplay() ? FolderScope::display(panel.displayUUID())
                                                               : FolderScope::shared();
    FolderListStore& folders = *stores_.folders;
    // Items that are not directories are skipped, so a mixed drop adds just its folders.
    for (const auto& path : urls)
        if (services_.fileSystem->isDirectory(path)) folders.add(path, scope);
    return true;
}

bool IconActions::handleDrop(const BarDropAction& action, DockPanel& panel) {
    switch (action.kind) {
    case BarDropAction::Kind::pinApps: {
        auto& bundles = services_.desktop->appBundles();
        std::vector<std::pair<std::optional<std::string>, std::string>> apps;
        for (const auto& url : action.urls)
            apps.emplace_back(dropsBundleID(bundles, url), url);
        // The IDs as this panel shows them, in order; pinApps() needs them to place the drop where
        // the user saw it.
        std::vector<std::string> shown;
        for (const auto& item : panel.model().pinned())
            shown.push_back(item.bundleID);
        return pinApps(apps, action.insertAt(), shown, panel.barKey);
    }
    case BarDropAction::Kind::openFiles:
        return openDroppedFiles(action.urls, action.slot(), panel);
    case BarDropAction::Kind::trash:
        return moveToTrash(action.urls);
    case BarDropAction::Kind::addFolders:
        return addDroppedFolders(action.urls, panel);
    case BarDropAction::Kind::unsupported:
        return false;
    }
    return false;
}

bool IconActions::pinApps(const std::vector<std::pair<std::optional<std::string>, std::string>>& apps,
                          int insertAt, const std::vector<std::string>& shownIDs,
                          const std::optional<BarKey>& key) {
    // A panel without a bar key has no list to pin into, so the drop is refused.
    if (!key) return false;
    PinnedAppsStore& pinnedStore = stores_.pinned;
    // Translated once, before the loop, because `shownIDs` describes the bar as it was before the
    // first pin changed the store.
    int index = PinnedRules::storeIndex(insertAt, shownIDs, pinnedStore.entries(key));
    bool pinned = false;
    for (const auto& [bundleID, path] : apps) {
        // The store reads the key's list afresh for every app, so each lands after the one before.
        if (!pinnedStore.pin(bundleID, path, key, index)) continue;
        // Advances only after a successful pin. Dropping A, B and C at index 2 with B refused puts
        // A at 2 and C at 3, leaving no gap.
        ++index;
        pinned = true;
    }
    return pinned;
}

// Reports success if at least one item was moved; a failure does not stop the remaining items.
bool IconActions::moveToTrash(const std::vector<std::string>& urls) {
    const auto& services = services_;
    bool moved = false;
    for (const auto& path : urls)
        if (services.fileSystem->moveToTrash(path)) moved = true;
    const auto weak = life_.weak();
    // The recount is scheduled whether or not anything moved, and the weak handle lets it lapse if
    // this part is destroyed first.
    services.loop->postAfter(dropsTrashRecountDelay, [weak] {
        if (auto* self = weak.get()) self->trash_.lookAtTrash();
    });
    return moved;
}
