/*
 * Makes a new bar for a display and connects its panel to the coordinator. `createBar` works out
 * position, size and frame from the item counts, fills the model, registers the bar with the
 * placement, connects the hooks and shows the panel last. The hooks carry what the user does on
 * the panel to the stores, actions, content and placement. They hold controller and panel weakly,
 * so one that runs after either is gone does nothing or returns a fallback.
 */
#include <algorithm>

#include "Engine/Bar/BarSnapMath.h"
#include "Engine/Bar/DisplayUUIDText.h"
#include "Engine/Rules/RecentAppsRules.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Platform/Desktop.h"
#include "Settings/OpenAppsOrderStore.h"
#include "Settings/OpenOrderRules.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/PinnedGroups.h"
#include "Settings/PinnedRules.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/BarControllerParts.h"
#include "UI/Bar/Coordinator/LiveBarCycle.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"

namespace {

/// A panel's way back to its controller, held weakly on both sides.
struct HookContext {
    // The panel stores the hooks made from this, so a strong pointer to the panel in one of them
    // would form a cycle and keep the panel alive forever.
    Platform::WeakRef<BarController> weak;
    std::weak_ptr<DockPanel> weakPanel;

    /// Runs `f(controller, panel, args…)` while both are alive.
    template <class F> auto with(F f) const {
        // The references are copied into the returned function, so it can outlive this context.
        // The locked pointer keeps the panel alive until `f` returns. The result of `f` is
        // dropped, so hooks that must answer lock the references themselves.
        return [weak = weak, weakPanel = weakPanel, f](auto&&... args) {
            auto* self = weak.get();
            auto p = weakPanel.lock();
            if (self && p) f(*self, *p, std::forward<decltype(args)>(args)...);
        };
    }
};

/// The recent apps' pop-up and the icon hover and menus.
void connectRecentHooks(DockPanel& panel, const HookContext& h) {
    auto weak = h.weak;
    // Captures `h` by reference, which is fine only while connecting; the hooks it returns hold
    // their own copies.
    auto with = [&h](auto f) { return h.with(f); };
    panel.recentLimit = [weak] {
        // The limit is read from the preferences at each call, so a change needs no reconnecting;
        // 8 stands in once the controller is gone.
        auto* self = weak.get();
        return self ? self->preferences().recentAppCount() : 8;
    };
    panel.onRecentAppPicked = with([](BarController& c, DockPanel&, const RecentApp& app) {
        // An empty bundle ID is passed on as no ID at all.
        c.actions().launchApp(RecentAppsRules::bundlePath(app.url),
                              app.bundleID.empty() ? std::nullopt : std::optional<std::string>(app.bundleID));
    });
    panel.onClearRecents = with([](BarController& c, DockPanel&) { c.recentStore().clear(); });
    panel.onIconHovered =
        with([](BarController& c, DockPanel& p, int slot) { c.content().iconHovered(p, slot); });
    // The panel hands itself to this hook, so only the controller needs a weak reference.
    panel.onContextMenu = [weak](DockPanel& p, int slot, Point at) {
        if (auto* self = weak.get()) self->actions().showIconMenu(p, slot, at);
    };
    panel.onRecentContextMenu = with([](BarController& c, DockPanel& p, const RecentApp& app, Point at) {
        c.actions().showRecentMenu(app, at, p);
    });
}

/// Edits of the pinned list: reorder, unpin, group, take out of a group.
void connectPinnedHooks(DockPanel& panel, const HookContext& h) {
    auto weak = h.weak;
    auto weakPanel = h.weakPanel;
    auto with = [&h](auto f) { return h.with(f); };
    panel.onPinnedReordered = with([](BarController& c, DockPanel& p, const std::vector<std::string>& ids) {
        // The key is read when the hook runs, not when it is connected, because `writeDisplay` may
        // give the panel a new key. Without a key there is no list to edit.
        if (p.barKey) c.pinnedStore().reorder(ids, p.barKey);
    });
    panel.onPinnedRemoved = [weak, weakPanel](const std::string& bundleID) {
        auto* self = weak.get();
        auto p = weakPanel.lock();
        // False tells the panel that nothing was unpinned, here because the controller, the panel
        // or its key is missing.
        if (!self || !p || !p->barKey) return false;
        return self->pinnedStore().unpin(bundleID, p->barKey);
    };
    panel.onPinnedGrouped = [weak, weakPanel](const std::string& dragged, const std::string& target) {
        auto* self = weak.get();
        auto p = weakPanel.lock();
        if (!self || !p || !p->barKey) return false;
        return self->pinnedStore().group(dragged, target, p->barKey);
    };
    panel.onGroupMemberTakenOut = [weak, weakPanel](const std::string& member, int at,
                                                    const std::vector<std::string>& ids) {
        auto* self = weak.get();
        auto p = weakPanel.lock();
        if (!self || !p || !p->barKey) return false;
        return self->pinnedStore().takeOut(member, at, ids, p->barKey);
    };
}

/// The list pop-ups and the Trash.
void connectListHooks(DockPanel& panel, const HookContext& h) {
    auto weak = h.weak;
    auto with = [&h](auto f) { return h.with(f); };
    panel.listProvider = [weak](DockPanel& p, const BarListKind& kind) -> std::optional<ListContent> {
        auto* self = weak.get();
        if (!self) return std::nullopt;
        return self->folders().listContent(kind, p);
    };
    panel.trashItemCount = [weak] {
        auto* self = weak.get();
        // With the controller gone the count is 0, not an absent value.
        return self ? self->content().trash().count() : std::optional<int>(0);
    };
    panel.onTrashLook = with([](BarController& c, DockPanel&) { c.content().lookAtTrash(); });
    panel.onListPicked = [weak](DockPanel& p, const BarListKind& kind, int row) {
        if (auto* self = weak.get()) self->folders().listPicked(kind, row, p);
    };
}

/// Dragging running apps: their order, pinning them, drops on the bar.
void connectOpenAppHooks(DockPanel& panel, const HookContext& h) {
    auto weak = h.weak;
    auto weakPanel = h.weakPanel;
    auto with = [&h](auto f) { return h.with(f); };
    panel.onOpenAppsReordered = [weak, weakPanel](const std::vector<std::string>& ids) {
        auto* self = weak.get();
        auto p = weakPanel.lock();
        if (!self || !p || !p->barKey) return false;
        // The store's call gives no answer that is used here; true means that the order was handed
        // over.
        self->openOrderStore().setVisibleOrder(ids, p->barKey);
        return true;
    };
    // `writeBar` leaves lists alone while a drag holds them, so a fresh look is needed to bring
    // them up to date.
    panel.onDragFinished = [weak] {
        if (auto* self = weak.get()) self->forcePoll();
    };
    // An app needs a bundle URL to be pinned, and the rule also compares its ID with this app's
    // own.
    panel.canPinApp = [weak](const BarApp& app) {
        auto* self = weak.get();
        if (!self || !app.bundleURL) return false;
        return PinnedRules::accepts(app.bundleID, self->services().ownBundleID);
    };
    panel.onOpenAppPinned = [weak, weakPanel](const BarApp& app, int at,
                                              const std::vector<std::string>& ids) {
        auto* self = weak.get();
        auto p = weakPanel.lock();
        // The URL is checked again because it is dereferenced just below.
        if (!self || !p || !app.bundleURL) return false;
        return self->actions().pinApps({{app.bundleID, *app.bundleURL}}, at, ids, p->barKey);
    };
    panel.onDragLayoutChanged =
        with([](BarController& c, DockPanel& p) { c.placement().dragLayoutChanged(p); });
    panel.onDrop = [weak, weakPanel](const BarDropAction& action) {
        auto* self = weak.get();
        auto p = weakPanel.lock();
        if (!self || !p) return false;
        return self->actions().handleDrop(action, *p);
    };
}

/// Clicks and the window previews.
void connectPreviewHooks(DockPanel& panel, const HookContext& h) {
    auto weak = h.weak;
    auto with = [&h](auto f) { return h.with(f); };
    panel.onIconClick =
        with([](BarController& c, DockPanel& p, int slot) { c.actions().handleIconClick(p, slot); });
    panel.previewContentProvider = [weak](DockPanel& p, int slot) -> PreviewContent {
        auto* self = weak.get();
        if (!self) return BarContentBuilder::emptyPreviewContent();
        return self->content().previewContent(p, slot);
    };
    // If the controller is gone, `completion` isn't called and no thumbnails arrive.
    panel.thumbnailLoader = [weak](const PreviewContent& content, double scale,
                                   std::function<void(uint32_t, Platform::ImageRef)> completion) {
        auto* self = weak.get();
        if (!self) return;
        self->content().loadThumbnails(content, scale, std::move(completion));
    };
    panel.onScreenRecordingHelp = [weak] {
        auto* self = weak.get();
        // The help callback is optional, so it is tested before it is called.
        if (self && self->onOpenScreenRecordingHelp()) self->onOpenScreenRecordingHelp()();
    };
    // Opening or closing a preview affects both whether the bar may hide and which thumbnails stay
    // in memory. `removeBar` clears this hook before it closes the pop-ups.
    panel.onPreviewStateChanged = [weak] {
        auto* self = weak.get();
        if (!self) return;
        self->hiding().requestPointerEvaluation();
        self->content().syncThumbnailMemory();
    };
    panel.onCardClick = [weak](DockPanel& p, int slot, const PreviewCard& card) {
        auto* self = weak.get();
        if (!self) return;
        // The slot may no longer stand for a running app by the time the card is clicked; then
        // nothing is brought forward.
        if (auto target = p.model().runningTarget(slot))
            self->actions().bringWindowForward(target->pid, card);
    };
}

/// The user moving the bar itself.
void connectMoveHooks(DockPanel& panel, const HookContext& h) {
    auto weak = h.weak;
    auto weakPanel = h.weakPanel;
    // The bar is found again through its panel, so a hook never keeps a removed bar alive.
    auto barOf = [weak, weakPanel]() -> Bar* {
        auto* self = weak.get();
        auto p = weakPanel.lock();
        if (!self || !p) return nullptr;
        // The plain pointer is used only within the hook call that asked for it and must not be
        // stored.
        return self->bars().find(*p);
    };
    panel.onPressFinished = [weak, barOf] {
        auto* self = weak.get();
        Bar* b = barOf();
        // A press that didn't move the bar ends here without settling it.
        if (self && b && self->placement().isMovedByPerson(*b)) self->placement().settle(*b);
    };
    panel.onWindowMoved = [weak, barOf] {
        auto* self = weak.get();
        Bar* b = barOf();
        if (self && b) self->placement().barDidMove(*b);
    };
}

/// Connects every hook of a new bar's panel to its controller, weakly.
void connectHooks(BarController& c, Bar& bar) {
    DockPanel& panel = *bar.panel;
    // The bar's shared panel pointer is turned into a weak one here, before any hook copies it.
    const HookContext h{c.life().weak(), bar.panel};
    connectRecentHooks(panel, h);
    connectPinnedHooks(panel, h);
    connectListHooks(panel, h);
    connectOpenAppHooks(panel, h);
    connectPreviewHooks(panel, h);
    connectMoveHooks(panel, h);
}

} // namespace

// Creates the bar and shows it, but leaves adding it to the bar set to the caller, as
// `writeDisplay` does.
std::shared_ptr<Bar> LiveBarCycle::createBar(uint32_t displayID, const Platform::ScreenInfo& screenInfo,
                                             const std::vector<BarApp>& apps,
                                             const std::vector<PinnedBarApp>& pinned,
                                             const std::optional<BarKey>& key,
                                             const std::vector<RecentApp>& recents,
                                             const Platform::ImageRef& stack) {
    const std::string uuid = c_.placement().displayUUID(displayID);
    const double iconSize = c_.preferences().iconSize();
    auto look = c_.content().accessoryLook(uuid);
    // Counts the places after the apps and pinned items: each accessory, plus one for the recents
    // stack if there are recents and an icon for it. Two accessories with a stack give 3, without
    // one 2.
    const int tail = static_cast<int>(look.list.size()) + (!recents.empty() && stack ? 1 : 0);
    // The position comes first because the size depends on its edge, and the frame needs both.
    const SnapPosition position = c_.placement().resolvedPosition(
        uuid, screenInfo, static_cast<int>(apps.size()), static_cast<int>(pinned.size()), tail);
    const Size size =
        BarSnapMath::barSize(position.edge, iconSize, static_cast<int>(apps.size()),
                             static_cast<int>(pinned.size()), tail, c_.services().measuredEmptyTextWidth());
    const Rect frame = c_.placement().barFrame(position, size, screenInfo);

    DockPanelServices facilities = BarControllerParts::panelServices(c_);
    // The process keeps one notice, the real bars' (sample bars show no tips).
    facilities.notice = c_.folders().sharedNotice();
    auto panel = std::make_shared<DockPanel>(displayID, uuid, frame, std::move(facilities));
    panel->setGlass(c_.preferences().glassEffect());
    panel->barKey = key;
    panel->setEdge(position.edge);
    // The panel starts out settled at the frame it was made with.
    panel->settledFrame = frame;

    // Written without the comparisons and drag checks of `writeBar`, since nothing can be dragged
    // on a panel not yet shown.
    BarModel& model = panel->model();
    model.iconSize = iconSize;
    model.emptyTextWidth = c_.services().measuredEmptyTextWidth();
    // The same ordering as in `writeBar`, so the first update doesn't shuffle the icons. Apps
    // without a bundle ID are ordered under an empty one.
    model.apps = OpenOrderRules::ordered(
        apps, [](const BarApp& a) { return a.bundleID.value_or(""); }, c_.openOrderStore().order(key));
    model.pinned = pinned;
    model.badges = c_.content().badges();
    model.stackIcon = stack;
    model.recents = recents;
    model.accessoryIcons = look.icons;
    model.accessories = look.list;

    auto bar = std::make_shared<Bar>(c_.bars().takeSeq(), panel, position);
    c_.placement().barOpened(*bar);
    // Connected after the setup above, so none of those steps can reach the controller through a
    // hook.
    connectHooks(c_, *bar);
    // Shown only once it is filled and connected, so the panel doesn't appear empty or ignore a
    // first click.
    panel->orderFrontRegardless();
    return bar;
}
