#include "Engine/Bar/BarSnapMath.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/BarControllerParts.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"

void BarPlacement::dragLayoutChanged(DockPanel& panel) {
    Bar* bar = c_.bars().find(panel);
    if (!bar) return;
    const auto s = screen(panel.displayID());
    if (!s) return;
    const BarModel& m = panel.model();
    if (bar->userMoved) {
        // The user holds the bar itself: grow or shrink from its top-left corner where it stands.
        const Size size = m.barSize(bar->position.edge);
        if (size == panel.fullSize()) return;
        const Rect old = panel.frame();
        panel.setFullSize(size);
        panel.setFrame(Rect{old.minX(), old.maxY() - size.height, size.width, size.height});
        return;
    }
    const Rect old = panel.frame();
    place(*bar, *s, false);
    if (!panel.openDragStarted() || panel.isHiddenState()) return;
    // During an open-app drag the bar keeps its start edge still, so the icons under the pointer stay put.
    const Rect now = panel.frame();
    const auto current = screen(panel.displayID());
    const Rect F = current ? current->frame : now;
    double x, y;
    if (isVertical(bar->position.edge)) {
        x = old.minX();
        y = old.maxY() - now.height;
        if (y < F.minY()) y = F.minY();
        if (y + now.height > F.maxY()) y = F.maxY() - now.height;
    } else {
        y = old.minY();
        x = old.minX();
        if (x + now.width > F.maxX()) x = F.maxX() - now.width;
        if (x < F.minX()) x = F.minX();
    }
    const Rect anchored{x, y, now.width, now.height};
    if (anchored == now) return;
    bar->lastApplied = anchored; // before the panel reports the move, so the report is taken for ours
    panel.setFrame(anchored);
    panel.settledFrame = anchored;
}
