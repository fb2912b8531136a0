#include <limits>

#include "Engine/Icons/IconBitmapCache.h"
#include "Engine/Icons/LiveIconDrawer.h"
#include "Engine/Rules/TrashState.h"
#include "Platform/Desktop.h"
#include "Platform/FileSystem.h"
#include "Platform/SystemLocations.h"
#include "Settings/FolderListStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Bar.h"
#include "UI/Bar/BarController.h"
#include "UI/Bar/BarControllerParts.h"
#include "UI/Bar/BarModel.h"
#include "UI/Bar/DockPanel.h"

namespace {
constexpr double tailTrashPollInterval = 15;
constexpr double tailTrashPollTolerance = 3;

bool tailTrashFull(const BarController& c) {
    return c.trashCount && *c.trashCount >= 1;
}
} // namespace

std::optional<int> BarControllerParts::countTrash(const Platform::FileSystem& fs, const std::string& folder) {
    // No Trash folder yet means nothing was ever trashed; one that exists but cannot be read is
    // not an empty one: say "unknown" rather than 0.
    if (!fs.fileExists(folder)) return 0;
    if (!fs.entryCount(folder)) return std::nullopt;
    return TrashState::itemCount(fs, folder);
}

std::string BarController::trashFolder() const {
    return services.trashFolder.empty() ? Platform::SystemLocations::current().trashFolder
                                        : services.trashFolder;
}

BarController::AccessoryLook BarController::accessoryLook(const std::string& uuid) {
    AccessoryLook look;
    if (isSample) return look;
    auto& bundles = services.desktop->appBundles();
    auto* icons = services.icons;
    if (preferences.showShortcuts()) {
        look.list.push_back(BarAccessory::shortcuts());
        look.icons[BarAccessory::shortcuts()] = rendered(
            "extra:shortcuts", renderedIconSize, [] { return LiveIconDrawer::shortcutsImage(128, 2); });
    }
    for (const auto& path : folderStore->shownPaths(uuid, preferences.foldersPerDisplay())) {
        const auto item = BarAccessory::folder(path);
        look.list.push_back(item);
        look.icons[item] = rendered("extra:folder:" + path, renderedIconSize,
                                    [&bundles, path] { return bundles.fileIcon(path); });
    }
    if (preferences.showTrash()) {
        look.list.push_back(BarAccessory::trash());
        const bool full = tailTrashFull(*this);
        look.icons[BarAccessory::trash()] =
            rendered(full ? "extra:trash-full" : "extra:trash-empty", renderedIconSize,
                     [icons, full] { return TrashState::icon(full, *icons); });
    }
    return look;
}

void BarController::syncTrashTimer() {
    if (!preferences.showTrash() || isSample || isStopped) {
        if (trashTimer) trashTimer->cancel();
        trashTimer.reset();
        trashWatcher.reset();
        trashCount = 0;
        return;
    }
    if (trashWatcher) return;
    // First look, or the folder could not be watched until now (missing, moved away, no access):
    // try again, since a folder that came back must be followed by its events, not by the timer.
    const bool polling = trashTimer.has_value();
    std::weak_ptr<BarController*> weak = life;
    auto handle = std::make_shared<const void*>(nullptr);
    trashWatcher = BarControllerParts::watchFolder(
        *this, trashFolder(),
        [weak] {
            if (auto self = weak.lock()) (*self)->lookAtTrash();
        },
        [weak, handle] {
            // The Trash folder itself went away and its watch ended: drop the handle (not from
            // inside its own call) so that the next update cycle opens the folder again.
            auto self = weak.lock();
            if (!self) return;
            (*self)->services.loop->post([weak, handle] {
                auto again = weak.lock();
                if (again && (*again)->trashWatcher.get() == *handle) (*again)->trashWatcher.reset();
            });
            (*self)->lookAtTrash();
        });
    *handle = trashWatcher.get();
    if (trashWatcher) {
        if (trashTimer) trashTimer->cancel();
        trashTimer.reset();
        lookAtTrash();
        return;
    }
    if (polling) return;
    lookAtTrash();
    trashTimer = services.loop->timer(tailTrashPollInterval, tailTrashPollTolerance, true, [weak] {
        if (auto self = weak.lock()) (*self)->lookAtTrash();
    });
}

void BarController::lookAtTrash() {
    if (trashReading) {
        // Events during a count are not lost: count once more when it ends.
        trashRecount = true;
        return;
    }
    trashReading = true;
    trashRecount = false;
    std::weak_ptr<BarController*> weak = life;
    const auto* fs = services.fileSystem;
    const std::string folder = trashFolder();
    auto* loop = services.loop;
    loop->global([weak, fs, folder, loop] {
        const auto count = BarControllerParts::countTrash(*fs, folder);
        loop->post([weak, count] {
            auto self = weak.lock();
            if (!self) return;
            BarController& c = **self;
            c.trashReading = false;
            if (count != c.trashCount) {
                const bool wasFull = tailTrashFull(c);
                c.trashCount = count;
                if (wasFull != tailTrashFull(c))
                    for (auto& [id, bar] : c.bars().all()) {
                        auto look = c.accessoryLook(bar->panel->displayUUID());
                        bar->panel->model().accessoryIcons.setIfChanged(look.icons);
                    }
            }
            if (c.trashRecount) c.lookAtTrash();
        });
    });
}
