#include "Engine/Bar/BarPlacementRules.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarSet.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/Placement/BarPlacementState.h"

void BarPlacement::dragLayoutChanged(DockPanel& panel) {
    Bar* bar = bars_.find(panel);
    if (!bar) return;
    const auto s = screen(panel.displayID());
    if (!s) return;
    const BarModel& m = panel.model();
    if (isMovedByPerson(*bar)) {
        // The user holds the bar itself: grow or shrink from its top-left corner where it stands.
        const Size size = m.barSize(bar->position.edge);
        if (size == panel.fullSize()) return;
        const Rect old = panel.frame();
        panel.setFullSize(size);
        panel.setFrame(BarPlacementRules::grownFromTopLeft(old, size));
        return;
    }
    const Rect old = panel.frame();
    place(*bar, *s, false);
    if (!panel.openDragStarted() || panel.isHiddenState()) return;
    // During an open-app drag the bar keeps its start edge still, so the icons under the pointer stay put.
    const Rect now = panel.frame();
    const auto current = screen(panel.displayID());
    const Rect anchored = BarPlacementRules::anchoredDuringOpenDrag(bar->position.edge, old, now,
                                                                    current ? current->frame : now);
    if (anchored == now) return;
    state(*bar).lastApplied = anchored; // before the panel reports the move, so the report is taken for ours
    panel.setFrame(anchored);
    panel.settledFrame = anchored;
}
