/*
 * Carries a window snapshot through one update cycle of the bars. apply keeps cycles from nesting
 * and passes live looks to applyLook, which brings the hidden and full-screen memories up to date,
 * plans the wanted displays, gathers content for all of them, and only then closes, updates or
 * creates bars. Those memories and the last full-screen signature outlive the cycle, so a look is
 * judged against earlier ones. Open previews are brought in step at the end. removeBar takes a bar
 * down after unhooking its callbacks.
 */
#include <algorithm>
#include <functional>

#include "Engine/Bar/BarSnapMath.h"
#include "Engine/Rules/BarCyclePlan.h"
#include "Engine/Rules/BarIconRule.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Engine/Sensing/FullScreenProbe.h"
#include "Engine/Sensing/SpaceInfo.h"
#include "Platform/Desktop.h"
#include "Settings/OpenAppsOrderStore.h"
#include "Settings/OpenOrderRules.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/BarControllerParts.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/Bar.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/PopUps/PreviewPanel.h"

namespace {

void updateCycleMix(uint64_t& h, uint64_t v) {
    // The result depends on the order of the values, so callers sort whatever should compare equal
    // in any order.
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

} // namespace

std::vector<uint32_t> BarController::displaysNeedingBars(const std::vector<DisplayInfo>& displays) const {
    return BarPlanner::displaysNeedingBars(displays, preferences().showBarOnDockDisplay());
}

void BarController::apply(const WindowSnapshot& given, bool screensChanged) {
    if (isStopped()) return;
    if (isApplying) {
        // A cycle further up the stack asked for a poll: take a fresh look on the next turn.
        const auto weak = life().weak();
        // Carries screensChanged over so the bars are still placed anew if the screens changed;
        // the snapshot given here is dropped.
        services().loop->post([weak, screensChanged] {
            auto* self = weak.get();
            if (!self || self->isStopped()) return;
            self->monitor().poll(true, screensChanged);
        });
        return;
    }
    // Stays set until the last line. A return added in between would leave it up, and later looks
    // would end as yet another deferred poll.
    isApplying = true;
    content_->beginLook();
    if (isSample)
        applySample(given, screensChanged);
    else
        applyLook(given, screensChanged);
    content_->finishLiveLook();
    isApplying = false;
}

void BarController::applyLook(const WindowSnapshot& given, bool screensChanged) {
    // Copied only when a quit app's minimized windows must go: most cycles use the look as given.
    const auto filtered = BarControllerParts::withoutQuitMinimized(*this, given);
    const WindowSnapshot& snapshot = filtered ? *filtered : given;
    beginCycle(snapshot);
    const auto wanted = displaysNeedingBars(snapshot.displays);
    const auto desktops = cycleDesktops(snapshot);
    // Runs before the plan, which reads the two kept maps written here.
    updateHiddenMemory(snapshot, wanted, desktops);
    const auto plans =
        BarCyclePlan::plan(wanted, desktops, snapshot, fullScreenMemory.kept, hiddenMemory.kept);
    // All contents are gathered before a bar is closed or written, since pruning the icon caches
    // needs what every planned display lists.
    const auto contents = buildContents(plans);
    bars_.closeDisplaysNotIn(wanted);
    for (const auto& content : contents)
        writeDisplay(content, snapshot, screensChanged);
    endCycle(snapshot);
}

void BarController::beginCycle(const WindowSnapshot& snapshot) {
    // Comes before any content is built, because a changed icon size or screen scale empties the
    // icon caches.
    content_->syncIconRendering();
    content_->pruneThumbnails(snapshot);
    syncGlass();
}

std::unordered_map<uint32_t, DisplayDesktops> BarController::cycleDesktops(const WindowSnapshot& snapshot) {
    std::vector<uint32_t> all;
    for (const auto& d : snapshot.displays)
        all.push_back(d.displayID);
    const auto desktops = SpaceInfo::desktops(services().desktop->windowServer(), all);
    if (!Preferences::readBool(*pinnedStore().defaults(), PinnedAppsStore::migratedKey, false)) {
        std::vector<BarKey> keys;
        for (const auto& [id, d] : desktops)
            for (auto& k : d.normalKeys())
                keys.push_back(std::move(k));
        pinnedStore().migrateIfNeeded(keys);
    }
    std::vector<DisplayDesktops::OldNumberKey> oldKeys;
    // Unlike the migration above, this is not tied to a stored flag: it is done in any cycle where
    // a display reports old number keys.
    for (const auto& [id, d] : desktops)
        for (auto& p : d.oldNumberKeys())
            oldKeys.push_back(std::move(p));
    if (!oldKeys.empty()) pinnedStore().adoptOldNumberKeys(oldKeys);
    return desktops;
}

std::vector<BarController::DisplayContent>
BarController::buildContents(const std::vector<BarCyclePlan::DisplayPlan>& plans) {
    for (const auto& plan : plans)
        fullScreenByDisplay[plan.displayID] = plan.fullScreen;
    auto items = content_->items(plans);
    std::vector<DisplayContent> contents;
    contents.reserve(plans.size());
    for (std::size_t i = 0; i < plans.size(); ++i)
        contents.push_back({plans[i], std::move(items[i])});
    return contents;
}

void BarController::writeDisplay(const DisplayContent& content, const WindowSnapshot& snapshot,
                                 bool screensChanged) {
    const uint32_t id = content.plan.displayID;
    const auto screenInfo = placement().screen(id);
    if (!screenInfo) return;
    const auto recents = content_->recents(content.items);
    const auto stack = content_->stackIcon(recents);
    const auto states = bars_.reconcile(id);
    const BarSet::List bars = bars_.on(id);
    if (screensChanged)
        for (auto& bar : bars)
            placement().place(*bar, *screenInfo, false);
    const auto step = BarCyclePlan::barStep(states, hiding().barsHidden(), [&]() -> std::optional<int64_t> {
        if (auto current = SpaceInfo::current(services().desktop->windowServer(), id)) return current->type;
        return std::nullopt;
    });
    if (step.kind == BarCyclePlan::BarStep::Kind::none) return;
    const auto apps = content_->runningApps(content.plan, content.items, snapshot);
    if (step.kind == BarCyclePlan::BarStep::Kind::update) {
        Bar& active = *bars[step.index];
        // Set before update, which reads the key to find the saved order of the open apps.
        active.panel->barKey = content.plan.key;
        update(active, apps, content.items.pinned, recents, stack, *screenInfo);
    } else {
        bars_.add(id,
                  createBar(id, *screenInfo, apps, content.items.pinned, content.plan.key, recents, stack));
    }
}

void BarController::endCycle(const WindowSnapshot& snapshot) {
    hiding().applyBehavior();
    folders().syncPrefetch();
    content_->updateBadges();
    placement().syncDockLocator();
    for (const auto& [id, bar] : bars_.all()) {
        // Only a bar showing a preview has one to keep in step; the others make none.
        const PreviewContent* content = bar->panel->shownPreviewContent();
        if (!content) continue;
        // Minimized windows count too. With two open windows and one minimized on this display,
        // and a fourth elsewhere, the preview is told of three ids; with none left it gets an
        // empty set.
        std::set<uint32_t> ids;
        for (const auto& w : snapshot.windows)
            if (w.ownerPID == content->pid && w.displayID == id) ids.insert(w.windowID);
        for (const auto& w : snapshot.minimizedWindows)
            if (w.ownerPID == content->pid && w.displayID == id) ids.insert(w.windowID);
        bar->panel->windowsChanged(ids);
    }
}

std::optional<WindowSnapshot> BarControllerParts::withoutQuitMinimized(BarController& c,
                                                                       const WindowSnapshot& snapshot) {
    // The minimized-window finder forgets a quit app's windows only at its next full scan; the bars
    // must not show them until then.
    auto& workspace = c.services().desktop->workspace();
    // Each pid is asked about once, so an app with many windows costs one lookup and both passes
    // below agree on it.
    std::unordered_map<int32_t, bool> running;
    auto isRunning = [&](int32_t pid) {
        auto it = running.find(pid);
        if (it == running.end()) {
            const auto app = workspace.runningApplication(pid);
            it = running.emplace(pid, app && !app->isTerminated).first;
        }
        return it->second;
    };
    bool stale = false;
    for (const auto& m : snapshot.minimizedWindows)
        stale = stale || !isRunning(m.ownerPID);
    if (!stale) return std::nullopt;
    WindowSnapshot result = snapshot;
    std::erase_if(result.minimizedWindows,
                  [&](const MinimizedWindowInfo& m) { return !isRunning(m.ownerPID); });
    return result;
}

// Records on which bars each app has windows, then lets two memories decide what to keep for apps
// whose windows are no longer seen: hiddenMemory from the app's hidden state, fullScreenMemory
// from a probe of the apps it reports lost. The plan reads their kept maps next.
void BarController::updateHiddenMemory(const WindowSnapshot& snapshot, const std::vector<uint32_t>& wanted,
                                       const std::unordered_map<uint32_t, DisplayDesktops>& desktops) {
    FullScreenMemory::BarsByPID barsNow;
    std::unordered_set<int32_t> visible;
    for (const uint32_t id : wanted) {
        const auto key = BarCyclePlan::keyOf(id, desktops);
        // Windows on a display without a bar key are left out of both sets.
        if (!key) continue;
        // One entry per app, not per window: an app with many windows is looked at once.
        auto pidsHere = BarIconRule::windowPIDs(snapshot.windows, snapshot.minimizedWindows, id);
        std::sort(pidsHere.begin(), pidsHere.end());
        pidsHere.erase(std::unique(pidsHere.begin(), pidsHere.end()), pidsHere.end());
        for (int32_t pid : pidsHere)
            barsNow[pid].insert(*key);
        // Minimized windows put an app in barsNow but not in visible, so the memory can tell the
        // two apart.
        for (const auto& w : snapshot.windows)
            if (w.displayID == id) visible.insert(w.ownerPID);
    }
    // Apps from earlier looks are included, since one with no window now must still be observed,
    // or forgotten once it has quit.
    std::set<int32_t> pids;
    for (const auto& [pid, _] : barsNow)
        pids.insert(pid);
    for (const auto& [pid, _] : hiddenMemory.seen)
        pids.insert(pid);
    for (const auto& [pid, _] : hiddenMemory.kept)
        pids.insert(pid);
    pids.erase(ownPID());
    auto& workspace = services().desktop->workspace();
    for (const int32_t pid : pids) {
        const auto app = workspace.runningApplication(pid);
        if (app && !app->isTerminated) {
            auto it = barsNow.find(pid);
            hiddenMemory.observe(pid, app->isHidden,
                                 it == barsNow.end() ? HiddenAppsMemory::Bars{} : it->second,
                                 visible.contains(pid));
        } else {
            // All three maps are cleared because the system may give the pid to another app later.
            hiddenMemory.kept.erase(pid);
            hiddenMemory.seen.erase(pid);
            hiddenMemory.emptyLooks.erase(pid);
        }
    }

    uint64_t signature = 1469598103934665603ULL;
    std::vector<uint32_t> sorted = wanted;
    std::sort(sorted.begin(), sorted.end());
    for (const uint32_t id : sorted) {
        updateCycleMix(signature, id);
        auto it = desktops.find(id);
        if (it != desktops.end() && it->second.current) {
            // The leading 1 or 0 records whether a desktop is known, and the sorted ids keep the
            // order of wanted from changing the signature.
            updateCycleMix(signature, 1);
            updateCycleMix(signature, std::hash<std::string>{}(it->second.current->desktopID));
        } else {
            updateCycleMix(signature, 0);
        }
    }
    // Window ids go in as listed, so a mere change of order also counts as a difference and sets
    // recheck.
    for (const auto& w : snapshot.windows)
        updateCycleMix(signature, w.windowID);
    const bool recheck = signature != lastFullScreenSignature;
    lastFullScreenSignature = signature;

    barsNow.erase(ownPID());
    const auto lost = fullScreenMemory.look(barsNow, recheck);
    if (lost.empty()) return;
    const auto fullScreen =
        FullScreenProbe::pidsWithFullScreenWindow(services().desktop->windowServer(), lost);
    for (const int32_t pid : lost) {
        const auto app = workspace.runningApplication(pid);
        // If lost pid 42 still runs, owns a full-screen window and has pending bars, those become
        // its kept bars. If any of the three fails, its kept entry is erased. The pending entry
        // goes in either case.
        auto pending = fullScreenMemory.pending.find(pid);
        if (app && !app->isTerminated && fullScreen.contains(pid) &&
            pending != fullScreenMemory.pending.end())
            fullScreenMemory.kept[pid] = pending->second;
        else
            fullScreenMemory.kept.erase(pid);
        fullScreenMemory.pending.erase(pid);
    }
}

void BarController::update(Bar& bar, const std::vector<BarApp>& apps, const std::vector<PinnedBarApp>& pinned,
                           const std::vector<RecentApp>& recents, const Platform::ImageRef& stack,
                           const Platform::ScreenInfo& screenInfo) {
    DockPanel& panel = *bar.panel;
    BarModel& model = panel.model();
    auto ordered = OpenOrderRules::ordered(
        apps, [](const BarApp& a) { return a.bundleID.value_or(""); }, openOrderStore().order(panel.barKey));
    const double iconSize = preferences().iconSize();
    if (model.iconSize() != iconSize) {
        panel.closePreview();
        panel.closeList();
        if (panel.isRecentPanelOpen()) {
            panel.hideRecentPanel();
            if (panel.onPreviewStateChanged) panel.onPreviewStateChanged();
        }
        model.iconSize = iconSize;
    }
    if (const double width = emptyTextWidth(); model.emptyTextWidth() != width) model.emptyTextWidth = width;
    const bool openDrag = panel.openDragStarted();
    const bool listDrag = panel.listDragActive();
    // Nothing is moved under the user's hand: an open-app drag freezes apps and pinned, a pinned
    // drag freezes pinned alone, and a list drag freezes apps, pinned and recents. The next update
    // after the drag catches up.
    if (!openDrag && !listDrag) model.apps.setIfChanged(std::move(ordered));
    if (!panel.pinnedDragStarted() && !openDrag && !listDrag) model.pinned.setIfChanged(pinned);
    model.badges.setIfChanged(content_->badges());
    if (model.stackIcon() != stack) model.stackIcon = stack;
    if (!listDrag) model.recents.setIfChanged(recents);
    auto look = content_->accessoryLook(panel.displayUUID());
    // Icons go in first so that a newly listed accessory already has one.
    model.accessoryIcons.setIfChanged(look.icons);
    model.accessories.setIfChanged(look.list);

    // Measured after all model writes. An unchanged size needs only its label synced; otherwise
    // the bar is placed anew unless the user moved it or an open-app drag is under way.
    const Size size = model.barSize(bar.position.edge);
    if (size == panel.fullSize()) {
        syncLabel(bar);
        return;
    }
    if (!bar.userMoved && !openDrag) placement().place(bar, screenInfo, false);
    syncLabel(bar);
}

void BarController::removeBar(Bar& bar, uint32_t) {
    placement().removeSnapOverlay(bar);
    DockPanel& panel = *bar.panel;
    // Cleared before the list and recent panel close, so closing them cannot call back into the
    // controller through this hook.
    panel.onPreviewStateChanged = nullptr;
    panel.closeList();
    if (panel.isRecentPanelOpen()) panel.hideRecentPanel();
    // Pending settle work and the move hook go before the window is ordered out, so neither acts
    // on a closed bar.
    bar.settleWork.cancel();
    panel.onWindowMoved = nullptr;
    removeLabel(bar);
    panel.orderOut();
    panel.close();
}
