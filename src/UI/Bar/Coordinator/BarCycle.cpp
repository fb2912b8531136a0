/*
 * Writes one look into an existing bar: the lists, icons and sizes go into its model, then the bar
 * is placed again if its size changed. Values are compared first, so an unchanged look leaves the
 * model alone.
 */
#include "UI/Bar/Coordinator/BarCycle.h"

#include "Settings/OpenAppsOrderStore.h"
#include "Settings/OpenOrderRules.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"

void BarCycle::writeBar(BarController& c, Bar& bar, const std::vector<BarApp>& apps,
                        const std::vector<PinnedBarApp>& pinned, const std::vector<RecentApp>& recents,
                        const Platform::ImageRef& stack, const Platform::ScreenInfo& screenInfo) {
    DockPanel& panel = *bar.panel;
    BarModel& model = panel.model();
    auto ordered = OpenOrderRules::ordered(
        apps, [](const BarApp& a) { return a.bundleID.value_or(""); },
        c.openOrderStore().order(panel.barKey));
    const double iconSize = c.preferences().iconSize();
    if (model.iconSize() != iconSize) {
        // Pop-ups opened at the old icon size are closed before the new size is written.
        panel.closePreview();
        panel.closeList();
        if (panel.isRecentPanelOpen()) {
            panel.hideRecentPanel();
            if (panel.onPreviewStateChanged) panel.onPreviewStateChanged();
        }
        model.iconSize = iconSize;
    }
    if (const double width = c.services().measuredEmptyTextWidth(); model.emptyTextWidth() != width)
        model.emptyTextWidth = width;
    const bool openDrag = panel.openDragStarted();
    const bool listDrag = panel.listDragActive();
    // A drag of a running app holds back the apps and the pinned list, a list drag holds back the
    // recents too, and a pinned drag only the pinned list.
    if (!openDrag && !listDrag) model.apps.setIfChanged(std::move(ordered));
    if (!panel.pinnedDragStarted() && !openDrag && !listDrag) model.pinned.setIfChanged(pinned);
    model.badges.setIfChanged(c.content().badges());
    if (model.stackIcon() != stack) model.stackIcon = stack;
    if (!listDrag) model.recents.setIfChanged(recents);
    auto look = c.content().accessoryLook(panel.displayUUID());
    model.accessoryIcons.setIfChanged(look.icons);
    model.accessories.setIfChanged(look.list);

    const Size size = model.barSize(bar.position.edge);
    if (size == panel.fullSize()) {
        barChanged(bar);
        return;
    }
    // A bar the person has moved, or one with an open drag, keeps its place even though its size
    // changed.
    if (!c.placement().isMovedByPerson(bar) && !openDrag) c.placement().place(bar, screenInfo, false);
    barChanged(bar);
}
