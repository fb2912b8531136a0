/*
 * Empties the simulated Trash entry by entry, keeping locked ones and reporting them; a missing
 * folder counts as emptied.
 */
#include "Platform/Sim/SimTrashEmptier.h"

#include "Platform/SystemLocations.h"

namespace Platform::Sim {

TrashEmptyResult SimTrashEmptier::emptyTrash() {
    ++empties_;
    TrashEmptyResult result;
    const std::string trash = SystemLocations::current().trashFolder;
    if (!files_.fileExists(trash)) {
        result.done = true;
        return result;
    }
    // Without a listing no entry can be named, so the folder itself is reported as failed.
    auto children = files_.childPaths(trash);
    if (!children) {
        result.failedItems.push_back(trash);
        return result;
    }
    for (const auto& path : *children) {
        if (files_.isLocked(path))
            result.failedItems.push_back(path);
        else
            files_.remove(path);
    }
    result.done = result.failedItems.empty();
    return result;
}

} // namespace Platform::Sim
