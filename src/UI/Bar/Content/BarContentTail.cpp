/*
 * Draws the bars' tail and keeps the Trash watch in step with what the source and the bars want.
 * accessoryLook takes the item list from the content source and asks `rendered` for an icon per
 * item, under a key that names the picture.
 */
#include "Engine/Icons/LiveIconDrawer.h"
#include "Engine/Rules/TrashState.h"
#include "Platform/Desktop.h"
#include "Platform/SystemLocations.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Content/BarContentSource.h"
#include "UI/Bar/Parts/BarLooks.h"

std::string BarContentBuilder::trashFolder() const {
    const auto& folder = services_.trashFolder;
    return folder.empty() ? Platform::SystemLocations::current().trashFolder : folder;
}

BarContentBuilder::AccessoryLook BarContentBuilder::accessoryLook(const std::string& uuid) {
    AccessoryLook look;
    look.list = source_->accessories(*this, uuid);
    auto& bundles = services_.desktop->appBundles();
    auto* icons = services_.icons;
    for (const auto& item : look.list) {
        switch (item.kind) {
        case BarAccessory::Kind::shortcuts:
            look.icons[item] = rendered("extra:shortcuts", renderedIconSize_,
                                        [] { return LiveIconDrawer::shortcutsImage(128, 2); });
            break;
        case BarAccessory::Kind::folder: {
            // Copied so the closure carries its own string: `item` is a reference into look.list.
            const std::string path = item.path;
            look.icons[item] = rendered("extra:folder:" + path, renderedIconSize_,
                                        [&bundles, path] { return bundles.fileIcon(path); });
            break;
        }
        case BarAccessory::Kind::trash: {
            // Read once, so the key and the picture agree even if the Trash changes meanwhile.
            const bool full = trash_.isFull();
            look.icons[item] = rendered(full ? "extra:trash-full" : "extra:trash-empty", renderedIconSize_,
                                        [icons, full] { return TrashState::icon(full, *icons); });
            break;
        }
        }
    }
    return look;
}

void BarContentBuilder::syncTrashWatch() {
    // Stopped bars end the watch whatever the source says, so call this again after either answer
    // changes.
    trash_.sync(source_->watchesTrash(*this) && !looks_.isStopped());
}

void BarContentBuilder::lookAtTrash() {
    trash_.look();
}
