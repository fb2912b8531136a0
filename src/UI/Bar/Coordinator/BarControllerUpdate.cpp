#include "Engine/Sensing/ChangeMonitor.h"
#include "Platform/RunLoop.h"
#include "Settings/OpenAppsOrderStore.h"
#include "Settings/OpenOrderRules.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/Bar.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/BarCycle.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Placement/BarPlacement.h"

void BarController::apply(const WindowSnapshot& given, bool screensChanged) {
    if (isStopped()) return;
    if (isApplying) {
        // A cycle further up the stack asked for a poll: take a fresh look on the next turn.
        const auto weak = life().weak();
        services().loop->post([weak, screensChanged] {
            auto* self = weak.get();
            if (!self || self->isStopped()) return;
            self->monitor().poll(true, screensChanged);
        });
        return;
    }
    isApplying = true;
    content_->beginLook();
    cycle_->apply(given, screensChanged);
    content_->finishLiveLook();
    isApplying = false;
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
    if (!openDrag && !listDrag) model.apps.setIfChanged(std::move(ordered));
    if (!panel.pinnedDragStarted() && !openDrag && !listDrag) model.pinned.setIfChanged(pinned);
    model.badges.setIfChanged(content_->badges());
    if (model.stackIcon() != stack) model.stackIcon = stack;
    if (!listDrag) model.recents.setIfChanged(recents);
    auto look = content_->accessoryLook(panel.displayUUID());
    model.accessoryIcons.setIfChanged(look.icons);
    model.accessories.setIfChanged(look.list);

    const Size size = model.barSize(bar.position.edge);
    if (size == panel.fullSize()) {
        cycle_->barChanged(bar);
        return;
    }
    if (!bar.userMoved && !openDrag) placement().place(bar, screenInfo, false);
    cycle_->barChanged(bar);
}

void BarController::removeBar(Bar& bar, uint32_t) {
    placement().removeSnapOverlay(bar);
    DockPanel& panel = *bar.panel;
    panel.onPreviewStateChanged = nullptr;
    panel.closeList();
    if (panel.isRecentPanelOpen()) panel.hideRecentPanel();
    bar.settleWork.cancel();
    panel.onWindowMoved = nullptr;
    cycle_->barRemoved(bar);
    panel.orderOut();
    panel.close();
}
