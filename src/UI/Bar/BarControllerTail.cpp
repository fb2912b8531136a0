/*
 * Chooses the accessory tiles for a display's bar and renders their icons, in the order shortcuts,
 * folders, trash. Preferences and the folder store decide what is listed, while trash_ supplies
 * the full or empty state. The trash preference, together with the sample and stopped states, also
 * decides what trash_ is told when its timer is synced.
 */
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
#include "UI/Bar/BarControllerParts.h"
#include "UI/Bar/BarModel.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/DockPanel.h"

std::string BarController::trashFolder() const {
    return services().trashFolder.empty() ? Platform::SystemLocations::current().trashFolder
                                          : services().trashFolder;
}

BarController::AccessoryLook BarController::accessoryLook(const std::string& uuid) {
    AccessoryLook look;
    // A sample lists nothing, so its bars get an empty look before any service is asked.
    if (isSample) return look;
    auto& bundles = services().desktop->appBundles();
    auto* icons = services().icons;
    if (preferences().showShortcuts()) {
        look.list.push_back(BarAccessory::shortcuts());
        look.icons[BarAccessory::shortcuts()] = rendered(
            "extra:shortcuts", renderedIconSize, [] { return LiveIconDrawer::shortcutsImage(128, 2); });
    }
    for (const auto& path : folderStore().shownPaths(uuid, preferences().foldersPerDisplay())) {
        const auto item = BarAccessory::folder(path);
        look.list.push_back(item);
        // The path is part of the key, so two folders never share an icon.
        look.icons[item] = rendered("extra:folder:" + path, renderedIconSize,
                                    [&bundles, path] { return bundles.fileIcon(path); });
    }
    if (preferences().showTrash()) {
        look.list.push_back(BarAccessory::trash());
        const bool full = trash_.isFull();
        look.icons[BarAccessory::trash()] =
            rendered(full ? "extra:trash-full" : "extra:trash-empty", renderedIconSize,
                     [icons, full] { return TrashState::icon(full, *icons); });
    }
    return look;
}

void BarController::syncTrashTimer() {
    trash_.sync(preferences().showTrash() && !isSample && !isStopped());
}

void BarController::lookAtTrash() {
    trash_.look();
}
