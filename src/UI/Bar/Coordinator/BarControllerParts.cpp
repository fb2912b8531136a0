/*
 * Gathers what a new bar panel needs from the controller into one set of services, and passes the
 * glass setting on to a sample label.
 */
#include "UI/Bar/Coordinator/BarControllerParts.h"
#include "Platform/Desktop.h"
#include "Platform/PanelHost.h"
#include "Platform/Workspace.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/PopUps/SamplePreviewLabelPanel.h"

void BarControllerParts::setLabelGlass(SamplePreviewLabelPanel& label, bool on) {
    label.setGlass(on);
}

DockPanelServices BarControllerParts::panelServices(BarController& c) {
    DockPanelServices s{c.services()};
    // These point at the desktop's own objects, so the desktop must outlive a panel that holds
    // them.
    s.workspaceCenter = &c.services().desktop->workspace().notificationCenter();
    s.screens = &c.services().desktop->screens();
    s.ownPID = c.ownPID();
    s.appBundles = &c.services().desktop->appBundles();
    return s;
}
