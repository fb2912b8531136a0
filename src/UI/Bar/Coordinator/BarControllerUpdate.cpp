/*
 * Runs each look through the cycle and takes a bar apart when it goes. Looks don't nest: one that
 * arrives during another is dropped, and a poll on the next turn replaces it.
 */
#include "Engine/Sensing/ChangeMonitor.h"
#include "Platform/RunLoop.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/BarCycle.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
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

void BarController::removeBar(Bar& bar, uint32_t) {
    placement().barClosed(bar);
    DockPanel& panel = *bar.panel;
    // Cleared before the pop-ups close, so closing them can't call back into the controller for a
    // bar that is going.
    panel.onPreviewStateChanged = nullptr;
    panel.closeList();
    if (panel.isRecentPanelOpen()) panel.hideRecentPanel();
    // Cleared before the window is ordered out and closed, so neither step can be reported as a
    // move.
    panel.onWindowMoved = nullptr;
    cycle_->barRemoved(bar);
    hiding_->barClosed(bar);
    panel.orderOut();
    panel.close();
}
