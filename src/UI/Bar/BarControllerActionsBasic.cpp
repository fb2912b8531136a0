// The first, plain form of the bar actions: a click launches a pinned app that does not run and
// brings a running one forward; a card click brings its app forward. Icon menus, drops and the item
// lists are not offered yet: their hooks answer the neutral result (no menu, drop refused, no list).
#include "Platform/Desktop.h"
#include "Platform/MenuSpec.h"
#include "UI/Bar/BarController.h"
#include "UI/Bar/BarModel.h"
#include "UI/Bar/DockPanel.h"

void BarController::launchApp(const std::string& appPath, const std::optional<std::string>&) {
    if (appPath.empty()) return;
    services.desktop->workspace().launchApplication(appPath,
                                                    [](std::optional<int32_t>, const std::string&) {});
}

void BarController::handleIconClick(DockPanel& panel, int index) {
    const BarModel& m = panel.model();
    const auto slot = m.slot(index);
    if (!slot) return;
    if (slot->kind == BarLayout::Slot::Kind::pinned) {
        const auto& item = m.pinned().at(static_cast<std::size_t>(slot->index));
        if (item.isGroup()) return;
        if (!item.pid) {
            launchApp(item.url, item.bundleID);
            return;
        }
        services.desktop->workspace().activate(*item.pid, Platform::ActivateOption::allWindows);
        return;
    }
    if (slot->kind == BarLayout::Slot::Kind::open) {
        const auto& app = m.apps().at(static_cast<std::size_t>(slot->index));
        if (app.isHidden) services.desktop->workspace().unhide(app.pid);
        services.desktop->workspace().activate(app.pid, Platform::ActivateOption::allWindows);
        if (app.isHidden) forcePoll();
    }
}

void BarController::bringWindowForward(int32_t pid, const PreviewCard&) {
    services.desktop->workspace().activate(pid, Platform::ActivateOption::allWindows);
}

void BarController::showIconMenu(DockPanel&, int, Point) {}
void BarController::showRecentMenu(const RecentApp&, Point, DockPanel&) {}
bool BarController::handleDrop(const BarDropAction&, DockPanel&) {
    return false;
}
bool BarController::pinApps(const std::vector<std::pair<std::optional<std::string>, std::string>>&, int,
                            const std::vector<std::string>&, const std::optional<BarKey>&) {
    return false;
}
std::optional<ListContent> BarController::listContent(const BarListKind&, DockPanel&) {
    return std::nullopt;
}
void BarController::listPicked(const BarListKind&, int, DockPanel&) {}
void BarController::syncFolderPrefetch() {}
