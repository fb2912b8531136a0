// The badges on the bars' icons and what a window preview shows.
#include <algorithm>
#include <set>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Actions/RecentFilesProvider.h"
#include "Engine/Previews/PreviewCards.h"
#include "Engine/Sensing/AXWindowMatcher.h"
#include "Engine/Sensing/BadgeMonitor.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Content/BarContentSource.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarSet.h"
#include "UI/Bar/Parts/BarVisibility.h"

namespace {
// A window element read waits at most this long, and one preview at most `previewTitleBudget` for
// all its titles, so that a hanging app cannot freeze the bar.
constexpr double previewMessagingTimeout = 0.25;
// Measured from before the windows are matched to their elements, so slow matching leaves less
// time for reading titles.
constexpr double previewTitleBudget = 1.0;
} // namespace

// ---- Badges ----

void BarContentBuilder::makeBadgeMonitor() {
    const auto weak = life_.weak();
    const auto& services = services_;
    auto& desktop = *services.desktop;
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
        badgeMonitor_ = BadgeMonitor::fromSource(*services.loop, *source, isWanted, targets,
                                                 OperatingModePolicy::normalCheck(services.mode));
    else
        badgeMonitor_ =
            BadgeMonitor::live(*services.loop, desktop.workspace(), desktop.accessibility(), isWanted,
                               targets, OperatingModePolicy::normalCheck(services.mode));
    // Set after the choice of monitor, so both kinds report through applyBadges.
    badgeMonitor_->onChange = [weak](const BadgeMonitor::Badges& badges) {
        if (auto* self = weak.get()) self->applyBadges(badges);
    };
}

bool BarContentBuilder::badgesWanted() const {
    // The source's answer and the hidden state come first, which spares the walk over the bars
    // when either already rules badges out.
    if (!source_->readsBadges(*this) || visibility_.barsHidden()) return false;
    bool anyShown = false;
    bars_.forEach([&](uint32_t, const Bar& bar) {
        // One bar that is visible and on the active desktop is enough. Bars on other desktops do
        // not cause badge reads.
        anyShown = anyShown || (bar.panel->isVisible() && bar.panel->isOnActiveDesktop());
    });
    return anyShown && services_.gate().isNormal();
}

std::vector<BadgeTarget> BarContentBuilder::badgeTargets() const {
    std::vector<BadgeTarget> targets;
    // Each process is asked about once, though it may stand on several bars or be both open and
    // pinned. The first entry met wins, and within a bar the open apps are listed before the
    // pinned ones.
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

void BarContentBuilder::applyBadges(const std::map<int32_t, std::string>& badges) {
    // Every bar gets the full map, not just the badges of its own apps, and an equal map is not
    // set again.
    for (auto& [id, bar] : bars_.all())
        bar->panel->model().badges.setIfChanged(badges);
}

// ---- Preview content ----

PreviewContent BarContentBuilder::emptyPreviewContent() {
    PreviewContent content;
    // An image object without content, so that `appIcon` is not null even when there is no app to
    // preview.
    content.appIcon = std::make_shared<Platform::Image>();
    return content;
}

std::vector<ThumbnailProvider::Target> BarContentBuilder::thumbnailTargets(const PreviewContent& content) {
    return ThumbnailProvider::targets(content.cards);
}

void BarContentBuilder::loadThumbnails(const PreviewContent& content, double scale,
                                       std::function<void(uint32_t, Platform::ImageRef)> completion) {
    auto targets = thumbnailTargets(content);
    // With nothing to picture, `completion` is not called at all, so a caller must not wait for
    // it.
    if (targets.empty()) return;
    thumbnails_->refresh(std::move(targets), scale, std::move(completion));
}

PreviewContent BarContentBuilder::previewContent(DockPanel& panel, int index) {
    // The item at this index may have no running app behind it; the preview is then empty and no
    // snapshot is taken.
    const auto target = panel.model().runningTarget(index);
    if (!target) return emptyPreviewContent();
    return previewContent(looks_.makeSnapshot(), target->pid, target->name, target->icon, panel.displayID());
}

std::vector<PreviewCard> BarContentBuilder::windowCards(const WindowSnapshot& snapshot, int32_t pid,
                                                        uint32_t displayID) {
    const auto visible = PreviewCards::windows(snapshot.windows, pid, displayID);
    const auto minimized = PreviewCards::minimizedWindows(snapshot.minimizedWindows, pid, displayID);

    std::unordered_map<uint32_t, std::string> axTitles;
    std::vector<CGWindowDescriptor> untitled;
    // Only visible windows without a usable title are asked about. Minimized ones go to the cards
    // as the snapshot has them, and if every visible title is usable the app is not contacted.
    for (const auto& w : visible)
        if (!w.title || !PreviewCards::isUsableTitle(*w.title))
            untitled.push_back({w.windowID, w.frame, w.title});
    if (!untitled.empty() && services_.gate().isNormal()) {
        auto& ax = services_.desktop->accessibility();
        auto& clock = *services_.clock;
        const double started = clock.uptime();
        // Set on the app's element before matching, because the matching goes through the same
        // accessibility connection to an app that may hang.
        ax.setMessagingTimeout(ax.applicationElement(pid), previewMessagingTimeout);
        for (const auto& [windowID, element] : AXWindowMatcher::resolve(ax, pid, untitled)) {
            // Checked between windows, so a read already begun can overrun the budget by its own
            // timeout: one started at 0.9 seconds may end near 1.15. Windows not reached get no
            // title from here.
            if (clock.uptime() - started >= previewTitleBudget) break;
            ax.setMessagingTimeout(element, previewMessagingTimeout);
            const auto result = ax.copyAttribute(element, "AXTitle");
            // A failed read skips this window only; the others still get their turn.
            if (!result.ok()) continue;
            if (const std::string* title = result.value.asString()) axTitles[windowID] = *title;
        }
    }
    return PreviewCards::build(visible, minimized, [&axTitles](uint32_t id) -> std::optional<std::string> {
        if (auto it = axTitles.find(id); it != axTitles.end()) return it->second;
        return std::nullopt;
    });
}

PreviewContent BarContentBuilder::previewContent(const WindowSnapshot& snapshot, int32_t pid,
                                                 const std::string& name, const Platform::ImageRef& icon,
                                                 uint32_t displayID) {
    // Holds the windows of every app in the snapshot, not just those of `pid`, so opening one
    // app's preview does not discard the pictures cached for another's.
    std::set<uint32_t> onScreen;
    for (const auto& w : snapshot.windows)
        onScreen.insert(w.windowID);
    thumbnails_->prune(onScreen);

    PreviewContent content;
    content.pid = pid;
    content.appName = name;
    content.appIcon = icon;
    content.cards = windowCards(snapshot, pid, displayID);
    // Takes only pictures already in the cache, so the preview can show at once; fresh ones arrive
    // through loadThumbnails.
    for (const auto& card : content.cards) {
        if (card.isMinimized) continue;
        if (auto image = thumbnails_->cachedImage(card.windowID)) content.images[card.windowID] = image;
    }
    content.screenRecordingGranted = services_.desktop->windowServer().screenCaptureAccess();
    return content;
}

void BarContentBuilder::syncThumbnailMemory() {
    // An open preview on any one bar keeps the pictures for all, since the bars share a single
    // provider.
    bool open = false;
    bars_.forEach(
        [&](uint32_t, const Bar& bar) { open = open || bar.panel->previewIconIndex().has_value(); });
    if (open)
        thumbnails_->cancelPendingRelease();
    else
        thumbnails_->previewsClosed();
}

void BarContentBuilder::iconHovered(DockPanel& panel, std::optional<int> index) {
    if (!index) return;
    const BarModel& m = panel.model();
    // Turns the position on the bar into a kind and an index within that kind's own list, so
    // `slot->index` must not be mixed up with `*index`.
    const auto slot = m.slot(*index);
    if (!slot) return;
    std::optional<std::string> bundleID, url;
    if (slot->kind == BarLayout::Slot::Kind::pinned) {
        const auto& item = m.pinned().at(slot->index);
        // A pinned app that is not running is skipped, and so is a group, which stands for several
        // apps.
        if (!item.pid || item.isGroup()) return;
        bundleID = item.bundleID;
        url = item.url;
    } else if (slot->kind == BarLayout::Slot::Kind::open) {
        const auto& app = m.apps().at(slot->index);
        // The bundle ID and URL are required here because both are dereferenced at the end; each
        // branch that gets that far has filled them.
        if (app.pid == ownPID_ || !app.bundleID || !app.bundleURL) return;
        bundleID = app.bundleID;
        url = app.bundleURL;
    } else {
        return;
    }
    recentFiles_->refresh(*bundleID, *url, false);
}
