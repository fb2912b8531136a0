/*
 * Decides what happens to files dragged onto the bar. dropAction turns the paths and the pointer
 * position into one action: trash, pin, add folders, open with an app, or unsupported.
 * dropOperation asks it during the drag and answers with a drop operation and a highlighted slot;
 * performDrop asks it again at release and hands the result to onDrop. Both go through two
 * per-path caches of file checks, which performDrop and dropEnded empty so that the next drag asks
 * the services afresh.
 */
#include <algorithm>
#include <cctype>

#include "Engine/Rules/PinnedReorder.h"
#include "Platform/AppBundles.h"
#include "Platform/FileSystem.h"
#include "Platform/SystemLocations.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Panel/DockPanelState.h"

namespace {
std::string dropExtension(const std::string& path) {
    std::string p = path;
    // Bundles are folders and may arrive with a trailing slash: "/x/Tool.App/" becomes
    // "/x/Tool.App", its name "Tool.App", and the result "app". Without this step the name would
    // be empty.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const auto slash = p.find_last_of('/');
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // A dot in first place marks a hidden file, not an ending, so ".profile" gives "".
    if (dot == std::string::npos || dot == 0) return "";
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

/// The platform's app-bundle name ending without its dot, in lower case ("app", "desktop"): the
/// same answer the Settings app pickers go by.
std::string appBundleExtension() {
    std::string ext = Platform::SystemLocations::current().appBundleExtension;
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}
} // namespace

bool DockPanel::State::isDirectoryCached(const std::string& path) {
    // Asked once per path and drag: the answer cannot usefully change while the pointer moves.
    const auto it = dropDirectoryCache.find(path);
    if (it != dropDirectoryCache.end()) return it->second;
    // With no file system service the answer is false, and that answer is cached too.
    const bool dir = services.fileSystem && services.fileSystem->isDirectory(path);
    dropDirectoryCache.emplace(path, dir);
    return dir;
}

bool DockPanel::State::isAppCached(const std::string& path) {
    const auto it = dropAppCache.find(path);
    if (it != dropAppCache.end()) return it->second;
    const bool app = services.appBundles && services.appBundles->isApp(path);
    dropAppCache.emplace(path, app);
    return app;
}

// The order of the checks decides: the Trash slot takes any non-empty list, then a list of apps is
// pinned wherever the pointer is, then folders are added unless the pointer is on an app, and what
// remains is opened with that app.
BarDropAction DockPanel::State::dropAction(const std::vector<std::string>& urls, Point windowPoint) {
    const BarModel& m = self.model();
    const Point local{windowPoint.x - contentOffset.x, windowPoint.y - contentOffset.y};
    const int insertAt =
        PinnedReorder::dropInsertIndex(local, fullSize, isVertical(edge), m.iconSize(), int(m.apps().size()),
                                       m.pinnedSlotCount(), int(m.tailItems().size()));
    const std::optional<int> slotIndex = self.iconIndex(local);
    bool appTarget = false;
    if (slotIndex) {
        if (const auto what = m.slot(*slotIndex)) {
            switch (what->kind) {
            case BarLayout::Slot::Kind::pinned:
                // A pinned item with a group ID is no single app, so files cannot be opened with
                // it.
                appTarget = !m.pinned()[size_t(what->index)].groupID.has_value();
                break;
            case BarLayout::Slot::Kind::open:
                // This process's own entry among the open apps does not take files.
                appTarget = m.apps()[size_t(what->index)].pid != services.ownPID;
                break;
            case BarLayout::Slot::Kind::tail:
                if (const auto acc = m.accessory(*slotIndex)) {
                    if (acc->kind == BarAccessory::Kind::trash)
                        return urls.empty() ? BarDropAction::unsupported() : BarDropAction::trash(urls);
                    return BarDropAction::unsupported();
                }
                break;
            }
        }
    }
    // Must come before the all_of tests below, which are true for an empty list and would yield a
    // pin action with nothing to pin.
    if (urls.empty()) return BarDropAction::unsupported();
    const std::string appExt = appBundleExtension();
    // Named like an app is not enough: a desktop's links and menu folders share the apps' ending.
    const auto isApp = [this, &appExt](const std::string& u) {
        return !appExt.empty() && dropExtension(u) == appExt && isAppCached(u);
    };
    const bool allApps = std::all_of(urls.begin(), urls.end(), isApp);
    if (allApps) return BarDropAction::pinApps(urls, insertAt);
    if (!appTarget) {
        // An app bundle can be a directory as well, so apps are ruled out by name and check. A mix
        // of folders and apps is therefore refused.
        const bool allFolders = std::all_of(urls.begin(), urls.end(), [this, &isApp](const auto& u) {
            return isDirectoryCached(u) && !isApp(u);
        });
        return allFolders ? BarDropAction::addFolders(urls) : BarDropAction::unsupported();
    }
    const bool anyApp = std::any_of(urls.begin(), urls.end(), isApp);
    // appTarget is set only inside the slotIndex branch, so the dereference holds here. One app
    // among documents refuses the whole drop.
    return anyApp ? BarDropAction::unsupported() : BarDropAction::openFiles(urls, *slotIndex);
}

int DockPanel::State::dropOperation(const std::vector<std::string>& urls, Point windowPoint) {
    if (!self.takesInput) return DropOperation::none;
    if (isHiddenState) {
        // A highlight left from before the bar hid must not stay behind.
        setDropSlot(std::nullopt);
        return DropOperation::none;
    }
    const BarDropAction action = dropAction(urls, windowPoint);
    switch (action.kind) {
    case BarDropAction::Kind::pinApps:
    case BarDropAction::Kind::addFolders:
        setDropSlot(std::nullopt);
        return DropOperation::copy;
    case BarDropAction::Kind::openFiles:
        setDropSlot(action.slot());
        return DropOperation::generic;
    case BarDropAction::Kind::trash:
        setDropSlot(trashSlot());
        return DropOperation::move;
    case BarDropAction::Kind::unsupported:
        setDropSlot(std::nullopt);
        return DropOperation::none;
    }
    return DropOperation::none;
}

bool DockPanel::State::performDrop(const std::vector<std::string>& urls, Point windowPoint) {
    if (!self.takesInput) return false;
    setDropSlot(std::nullopt);
    if (isHiddenState) return false;
    const BarDropAction action = dropAction(urls, windowPoint);
    // Emptied after dropAction, which reads and fills both caches, and before onDrop, after which
    // no member is touched.
    dropDirectoryCache.clear();
    dropAppCache.clear();
    if (action.kind == BarDropAction::Kind::unsupported || !self.onDrop) return false;
    return self.onDrop(action);
}

void DockPanel::State::dropEnded() {
    dropDirectoryCache.clear();
    dropAppCache.clear();
    model().dropSlot.setIfChanged(std::nullopt);
}
