/*
 * Feeds the bars with badges, window previews and recent files. The badge monitor asks the
 * controller whether badges are wanted and for which apps, and its results go into each bar's
 * model. A preview is built from a window snapshot: the app's windows are picked out, missing
 * titles are read through accessibility, and images already in the cache are attached. Fetching
 * new images is a separate step with its own completion. The thumbnail cache is shared by all
 * bars, so it is told of closed previews only when no bar has one open.
 */
#include <set>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Actions/RecentFilesProvider.h"
#include "Engine/Previews/PreviewCards.h"
#include "Engine/Previews/ThumbnailProvider.h"
#include "Engine/Sensing/AXWindowMatcher.h"
#include "Engine/Sensing/BadgeMonitor.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Bar.h"
#include "UI/Bar/BarControllerParts.h"
#include "UI/Bar/BarModel.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/DockPanel.h"

namespace {
// A window element read waits at most this long, and one preview at most `previewTitleBudget` for
// all its titles, so that a hanging app cannot freeze the bar.
constexpr double previewMessagingTimeout = 0.25;
constexpr double previewTitleBudget = 1.0;
} // namespace

bool BarControllerParts::normalModeInForce(const BarController& c) {
    return c.normalModeInForce();
}

// ---- Badges ----

void BarControllerParts::makeBadgeMonitor(BarController& c) {
    // The monitor's callbacks hold the controller weakly. Once it is gone they answer that no
    // badges are wanted and give an empty target list.
    const auto weak = c.life().weak();
    auto& desktop = *c.services().desktop;
    auto isWanted = [weak] {
        auto* self = weak.get();
        return self && self->badgesWanted();
    };
    auto targets = [weak]() -> std::vector<BadgeTarget> {
        auto* self = weak.get();
        return self ? self->badgeTargets() : std::vector<BadgeTarget>{};
    };
    // Where apps send their badges to the desktop themselves, those stand in for the Dock's.
    if (auto* source = desktop.badgeSource())
        c.badgeMonitor = BadgeMonitor::fromSource(*c.services().loop, *source, isWanted, targets,
                                                  OperatingModePolicy::normalCheck(c.services().mode));
    else
        c.badgeMonitor =
            BadgeMonitor::live(*c.services().loop, desktop.workspace(), desktop.accessibility(), isWanted,
                               targets, OperatingModePolicy::normalCheck(c.services().mode));
    c.badgeMonitor->onChange = [weak](const BadgeMonitor::Badges& badges) {
        if (auto* self = weak.get()) self->applyBadges(badges);
    };
}

// One bar that is visible and on the active desktop is enough; a bar that is visible on another
// desktop does not count. The operating mode is asked last, after the other conditions have
// passed.
bool BarController::badgesWanted() const {
    if (isSample || allBarsHidden) return false;
    bool anyShown = false;
    bars_.forEach([&](uint32_t, const Bar& bar) {
        anyShown = anyShown || (bar.panel->isVisible() && bar.panel->isOnActiveDesktop());
    });
    if (!anyShown || !preferences().showNotificationBadges()) return false;
    return BarControllerParts::normalModeInForce(*this);
}

// Each process is listed once across all bars, since the set of taken IDs outlives the single bar.
// If process 501 is open on one display and pinned on another, the first one met supplies the
// target; within a bar, open apps come before pinned items. Pinned items without a process are
// left out.
std::vector<BadgeTarget> BarController::badgeTargets() const {
    std::vector<BadgeTarget> targets;
    std::set<int32_t> taken;
    bars_.forEach([&](uint32_t, const Bar& bar) {
        const BarModel& m = bar.panel->model();
        for (const auto& app : m.apps())
            if (taken.insert(app.pid).second)
                targets.push_back({app.pid, app.bundleURL, app.bundleID, app.name});
        for (const auto& item : m.pinned())
            if (item.pid && taken.insert(*item.pid).second)
                targets.push_back({*item.pid, item.url, item.bundleID, item.name});
    });
    return targets;
}

// Every bar gets the whole map, because badges are keyed by process and not by bar.
void BarController::applyBadges(const std::map<int32_t, std::string>& badges) {
    for (auto& [id, bar] : bars_.all())
        bar->panel->model().badges.setIfChanged(badges);
}

// ---- Preview content ----

PreviewContent BarControllerParts::emptyPreviewContent() {
    PreviewContent content;
    // An empty image instead of a null one, so the icon can be used without a check.
    content.appIcon = std::make_shared<Platform::Image>();
    return content;
}

void BarControllerParts::pruneThumbnails(BarController& c, const std::set<uint32_t>& keeping) {
    c.thumbnails->prune(keeping);
}

void BarControllerParts::loadThumbnails(BarController& c, std::vector<ThumbnailProvider::Target> targets,
                                        double scale,
                                        std::function<void(uint32_t, Platform::ImageRef)> completion) {
    // With nothing to load, the completion is not called at all, so callers must not wait for it.
    if (targets.empty()) return;
    c.thumbnails->refresh(std::move(targets), scale, std::move(completion));
}

PreviewContent BarController::previewContent(DockPanel& panel, int index) {
    // The index may no longer point to a running app by the time the preview is asked for; the
    // content is then empty, with no cards.
    const auto target = panel.model().runningTarget(index);
    if (!target) return BarControllerParts::emptyPreviewContent();
    return previewContent(makeSnapshot(), target->pid, target->name, target->icon, panel.displayID());
}

PreviewContent BarController::previewContent(const WindowSnapshot& snapshot, int32_t pid,
                                             const std::string& name, const Platform::ImageRef& icon,
                                             uint32_t displayID) {
    // The cache is cut down to the windows of the whole snapshot, not only this app's, so images
    // of other apps survive for their next preview. Minimized windows are not in this set.
    std::set<uint32_t> onScreen;
    for (const auto& w : snapshot.windows)
        onScreen.insert(w.windowID);
    thumbnails->prune(onScreen);
    const auto visible = PreviewCards::windows(snapshot.windows, pid, displayID);
    const auto minimized = PreviewCards::minimizedWindows(snapshot.minimizedWindows, pid, displayID);

    std::unordered_map<uint32_t, std::string> axTitles;
    std::vector<CGWindowDescriptor> untitled;
    // Only windows whose title is absent or unusable are looked up, so an app with good titles
    // costs no accessibility calls.
    for (const auto& w : visible)
        if (!w.title || !PreviewCards::isUsableTitle(*w.title))
            untitled.push_back({w.windowID, w.frame, w.title});
    if (!untitled.empty() && BarControllerParts::normalModeInForce(*this)) {
        auto& ax = services().desktop->accessibility();
        auto& clock = *services().clock;
        const double started = clock.uptime();
        // The limit goes on the application element before the windows are matched, and again on
        // each window element before its title is read, because it is set per element.
        ax.setMessagingTimeout(ax.applicationElement(pid), previewMessagingTimeout);
        for (const auto& [windowID, element] : AXWindowMatcher::resolve(ax, pid, untitled)) {
            // The budget is tested between reads, not during one, and the clock started before the
            // matching. A read begun at 0.9 s may still wait 0.25 s, so the loop can end at about
            // 1.15 s. Windows not reached keep no title from here.
            if (clock.uptime() - started >= previewTitleBudget) break;
            ax.setMessagingTimeout(element, previewMessagingTimeout);
            const auto result = ax.copyAttribute(element, "AXTitle");
            // A failed read or a value that is not text leaves the window out of the map, and the
            // lookup below then reports no title for it.
            if (!result.ok()) continue;
            if (const std::string* title = result.value.asString()) axTitles[windowID] = *title;
        }
    }

    PreviewContent content;
    content.pid = pid;
    content.appName = name;
    content.appIcon = icon;
    content.cards =
        PreviewCards::build(visible, minimized, [&axTitles](uint32_t id) -> std::optional<std::string> {
            if (auto it = axTitles.find(id); it != axTitles.end()) return it->second;
            return std::nullopt;
        });
    // Only images already cached are attached, so building the content does not wait for a
    // capture. A window without one has no entry in the map, and minimized cards are left out on
    // purpose.
    for (const auto& card : content.cards) {
        if (card.isMinimized) continue;
        if (auto image = thumbnails->cachedImage(card.windowID)) content.images[card.windowID] = image;
    }
    content.screenRecordingGranted = services().desktop->windowServer().screenCaptureAccess();
    return content;
}

// Needs to run after a preview opens or closes. Moving from one bar's preview to another's cancels
// a pending release, so the images stay.
void BarController::syncThumbnailMemory() {
    bool open = false;
    bars_.forEach(
        [&](uint32_t, const Bar& bar) { open = open || bar.panel->previewIconIndex().has_value(); });
    if (open)
        thumbnails->cancelPendingRelease();
    else
        thumbnails->previewsClosed();
}

// Refreshes an app's recent files as soon as the pointer reaches its icon. Pinned items count only
// when they are running and are not groups; open apps need a bundle ID and URL and must not be
// this app itself. Other slots are ignored.
void BarController::iconHovered(DockPanel& panel, std::optional<int> index) {
    if (!index) return;
    const BarModel& m = panel.model();
    const auto slot = m.slot(*index);
    if (!slot) return;
    std::optional<std::string> bundleID, url;
    if (slot->kind == BarLayout::Slot::Kind::pinned) {
        const auto& item = m.pinned().at(slot->index);
        if (!item.pid || item.isGroup()) return;
        bundleID = item.bundleID;
        url = item.url;
    } else if (slot->kind == BarLayout::Slot::Kind::open) {
        const auto& app = m.apps().at(slot->index);
        if (app.pid == ownPID() || !app.bundleID || !app.bundleURL) return;
        bundleID = app.bundleID;
        url = app.bundleURL;
    } else {
        return;
    }
    recentFiles->refresh(*bundleID, *url, false);
}
