/*
 * Supplies the pictures on the bars: live icons whose look follows the time, cached app icons and
 * the combined picture of recent apps. Each request for a live icon notes its kind in liveUsed;
 * finishLiveLook hands those kinds to the ticker and empties the set, and each tick comes back
 * through redrawLiveIcons to swap changed pictures in the models. makeIconComponents has to run
 * before anything else here that draws or ticks, because it creates the provider and the ticker.
 */
#include "Engine/Actions/AppIcon.h"
#include "Engine/Bar/RecentStackIcon.h"
#include "Engine/Icons/IconBitmap.h"
#include "Engine/Icons/IconBitmapCache.h"
#include "Engine/Icons/LiveIconDrawer.h"
#include "Engine/Icons/LiveIconKind.h"
#include "Engine/Icons/LiveIconProvider.h"
#include "Engine/Icons/LiveIconTicker.h"
#include "Engine/Rules/RecentAppsRules.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Pointer.h"
#include "Platform/SystemIcons.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Bar.h"
#include "UI/Bar/BarControllerParts.h"
#include "UI/Bar/BarModel.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/DockPanel.h"

namespace {
bool iconsDigitalClock(BarController& c) {
    return Preferences::readBool(*c.preferences().defaults(), Preferences::Keys::digitalClock, true);
}
} // namespace

void BarControllerParts::makeIconComponents(BarController& c) {
    c.liveIcons = std::make_unique<LiveIconProvider>(c.services().glyphs);
    if (c.services().liveApps) c.liveIcons->liveApps = *c.services().liveApps;
    c.liveTicker = std::make_unique<LiveIconTicker>(*c.services().loop, *c.services().clock,
                                                    c.services().liveIconEvents);
    // Held as a plain pointer, so the clock service has to outlive the ticker.
    Platform::Clock* clock = c.services().clock;
    c.liveTicker->now = [clock] { return clock->now(); };
}

// The handler is in place before the start, so no tick finds it missing. It holds the controller
// weakly and does nothing once the controller has stopped.
void BarControllerParts::startLiveTicker(BarController& c) {
    const auto weak = c.life().weak();
    c.liveTicker->onTick = [weak] {
        auto* self = weak.get();
        if (self && !self->isStopped()) self->redrawLiveIcons();
    };
    c.liveTicker->start();
}

void BarControllerParts::stopLiveTicker(BarController& c) {
    c.liveTicker->stop();
}

// Empty for an app without a live icon. stackIcon puts the stamp in its cache key, so a combined
// picture with a live icon in it is drawn again once the stamp changes.
std::string BarControllerParts::liveStamp(BarController& c, const std::string& bundleID) {
    const auto kind = c.liveIcons->kindOf(bundleID);
    if (!kind) return {};
    return c.liveIcons->stamp(*kind, c.services().clock->now(), iconsDigitalClock(c));
}

Platform::ImageRef BarControllerParts::groupTile(const std::vector<Platform::ImageRef>& icons) {
    return LiveIconDrawer::groupImage(icons, 128, 2);
}

Point BarControllerParts::pointerLocation(BarController& c) {
    // Without a pointer service the answer is the origin, so a caller cannot tell that case from a
    // pointer really at (0, 0).
    return c.services().pointer ? c.services().pointer->location() : Point{};
}

Platform::ImageRef BarController::rendered(const std::string& id, double pointSize,
                                           const std::function<Platform::ImageRef()>& source) {
    return iconBitmaps->image(id, pointSize, renderScale, source);
}

// Null means the app has no live icon and the caller falls back to the ordinary one. The kind is
// noted even if no image comes back, so asking for an icon is what keeps its ticks coming.
Platform::ImageRef BarController::liveIcon(const std::optional<std::string>& bundleID, double pointSize) {
    const auto kind = liveIcons->kindOf(bundleID);
    if (!kind) return nullptr;
    liveUsed.insert(*kind);
    return liveIcons->image(bundleID, pointSize, renderScale, iconsDigitalClock(*this),
                            services().clock->now());
}

Platform::ImageRef BarController::icon(int32_t pid, const std::optional<Platform::RunningApp>& app) {
    if (app) {
        // Tried before the cache and never stored in it, since a picture kept by process would
        // stop following the time.
        if (auto live = liveIcon(app->bundleID, renderedIconSize)) return live;
    }
    if (auto it = iconCache.find(pid); it != iconCache.end()) return it->second;
    auto& bundles = services().desktop->appBundles();
    auto& workspace = services().desktop->workspace();
    auto* icons = services().icons;
    if (!app) {
        // Not cached here, so a later call that does know the app still gets its real icon.
        return IconBitmap::render(icons->genericApplicationIcon(), renderedIconSize, renderScale);
    }
    const auto path = app->bundlePath;
    const bool own = pid == ownPID();
    // The prefix keeps process keys apart from the "path:" keys that stackIcon puts in the same
    // bitmap cache. The sources are tried in order: this process's own icon, the bundle's, the one
    // the app gives itself, then the generic one.
    auto image = rendered("pid:" + std::to_string(pid), renderedIconSize,
                          [&bundles, &workspace, icons, path, pid, own] {
                              if (own)
                                  if (auto mine = workspace.ownAppIcon()) return mine;
                              if (path) return AppIcon::of(bundles, *icons, *path);
                              // An app without a bundle shows the icon it gives itself (on X11 its window's
                              // own picture).
                              if (auto its = workspace.appIcon(pid)) return its;
                              return icons->genericApplicationIcon();
                          });
    iconCache[pid] = image;
    return image;
}

Platform::ImageRef BarController::stackIcon(const std::vector<RecentApp>& recents) {
    if (recents.empty()) return nullptr;
    const auto shown = RecentAppsRules::stackInputs(recents);
    // One part per app drawn, in drawing order, so a changed order, address or live stamp misses
    // the cache.
    std::vector<std::string> key;
    for (const RecentApp& r : shown)
        key.push_back(r.bundleID + "|" + r.url + "|" + BarControllerParts::liveStamp(*this, r.bundleID));
    if (auto it = stackCache.find(key); it != stackCache.end()) return it->second;
    // Holds at most eight pictures: when a ninth is needed, the whole cache is emptied and starts
    // again with that one.
    if (stackCache.size() > 7) stackCache.clear();
    std::vector<Platform::ImageRef> icons;
    auto& bundles = services().desktop->appBundles();
    auto* system = services().icons;
    for (const RecentApp& r : shown) {
        Platform::ImageRef image = liveIcon(r.bundleID, 128);
        if (!image) {
            const std::string path = RecentAppsRules::bundlePath(r.url);
            image = rendered("path:" + path, 128,
                             [&bundles, system, path] { return AppIcon::of(bundles, *system, path); });
        }
        icons.push_back(image);
    }
    auto picture = RecentStackIcon::makeImage(icons);
    stackCache[key] = picture;
    return picture;
}

// Closes a round of icon requests. With all bars hidden both kinds are reported as not shown,
// whatever was asked for.
void BarController::finishLiveLook() {
    const bool clock = !allBarsHidden && liveUsed.contains(LiveIconKind::clock);
    const bool calendar = !allBarsHidden && liveUsed.contains(LiveIconKind::calendar);
    // The ticker keeps an armed timer when nothing changed, so frequent updates do not push it back.
    liveTicker->setShown(clock, calendar);
    liveUsed.clear();
}

void BarController::redrawLiveIcons() {
    // Starts from nothing, so kinds noted before this pass do not count towards what it reports.
    liveUsed.clear();
    for (auto& [id, bar] : bars_.all()) {
        DockPanel& panel = *bar->panel;
        // A bar with a drag under way is passed over, so its items are not replaced in the middle
        // of it.
        if (panel.pinnedDragStarted() || panel.openDragStarted() || panel.listDragActive()) continue;
        BarModel& model = panel.model();
        // Works on a copy and assigns the model once, and only if a picture changed.
        auto apps = model.apps();
        bool changed = false;
        for (auto& app : apps)
            if (auto live = liveIcon(app.bundleID, renderedIconSize); live && live != app.icon) {
                app.icon = live;
                changed = true;
            }
        if (changed) model.apps = std::move(apps);
        auto pinned = model.pinned();
        changed = false;
        for (auto& item : pinned) {
            // A group's bundleID names the group and not an app, so there is no live icon to look
            // up.
            if (item.groupID) continue;
            if (auto live = liveIcon(item.bundleID, renderedIconSize); live && live != item.icon) {
                item.icon = live;
                changed = true;
            }
        }
        if (changed) model.pinned = std::move(pinned);
    }
    finishLiveLook();
}
