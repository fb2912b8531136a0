#include "UI/Bar/Coordinator/BarControllerParts.h"
#include "Platform/Desktop.h"
#include "Platform/FolderWatcher.h"
#include "Platform/PanelHost.h"
#include "Platform/Workspace.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/PopUps/SamplePreviewLabelPanel.h"

std::shared_ptr<void> BarControllerParts::watchFolder(BarController& c, const std::string& path,
                                                      std::function<void()> onChange,
                                                      std::function<void()> onGone) {
    if (!c.services().desktop) return nullptr;
    auto watch = c.services().desktop->folderWatcher().watch(
        path, [onChange = std::move(onChange), onGone = std::move(onGone)](uint32_t changes) {
            // The folder itself went away: its watch has ended, so the owner must open a new one.
            if (changes & (Platform::FolderChange::deleted | Platform::FolderChange::rename)) {
                if (onGone) onGone();
            } else if (onChange) {
                onChange();
            }
        });
    if (!watch) return nullptr;
    return std::shared_ptr<Platform::FolderWatch>(std::move(watch));
}

void BarControllerParts::setLabelGlass(SamplePreviewLabelPanel& label, bool on) {
    label.setGlass(on);
}

DockPanelServices BarControllerParts::panelServices(BarController& c) {
    DockPanelServices s{c.services()};
    s.workspaceCenter = &c.services().desktop->workspace().notificationCenter();
    s.screens = &c.services().desktop->screens();
    s.ownPID = c.ownPID();
    return s;
}
