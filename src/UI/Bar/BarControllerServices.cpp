/*
 * Connects the controller to the Dock monitor, folder watches and pointer. The monitor runs while
 * the controller wants the Dock's place and reports changes to dockPlacementChanged(); its
 * callbacks hold the controller weakly.
 */
#include "Engine/Sensing/DockRectMonitor.h"
#include "Platform/Desktop.h"
#include "Platform/FolderWatcher.h"
#include "Platform/PanelHost.h"
#include "Platform/Pointer.h"
#include "UI/Bar/BarControllerParts.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/SamplePreviewLabelPanel.h"

void BarControllerParts::makeDockRectMonitor(BarController& c) {
    const auto weak = c.life().weak();
    auto& desktop = *c.services().desktop;
    // Captured as a plain pointer below, so the desktop has to outlive the monitor.
    Platform::Desktop* d = &desktop;
    c.dockRectMonitor = DockRectMonitor::live(
        *c.services().loop, desktop.workspace(), desktop.accessibility(), desktop.screens(),
        [d] { return d->foreignDefaults("com.apple.dock"); },
        [weak]() -> Point {
            auto* self = weak.get();
            return self ? pointerLocation(*self) : Point{};
        },
        [weak] {
            auto* self = weak.get();
            return self && self->dockRectWanted();
        },
        OperatingModePolicy::normalCheck(c.services().mode));
    c.dockRectMonitor->onChange = [weak](const std::optional<DockPlacement>& placement) {
        if (auto* self = weak.get()) self->dockPlacementChanged(placement);
    };
}

// Has to be called again when something dockRectWanted() depends on changes, such as the first bar
// appearing or the last one closing.
void BarControllerParts::syncDockRectMonitor(BarController& c) {
    if (!c.dockRectMonitor) return;
    if (c.dockRectWanted())
        c.dockRectMonitor->start();
    else
        c.dockRectMonitor->stop();
}

void BarControllerParts::stopDockRectMonitor(BarController& c) {
    if (c.dockRectMonitor) c.dockRectMonitor->stop();
}

// The caller owns the returned handle and must keep it for as long as it wants reports; null means
// that no watch was opened. The void type hides the watch, yet releasing the last reference still
// destroys it properly.
std::shared_ptr<void> BarControllerParts::watchFolder(BarController& c, const std::string& path,
                                                      std::function<void()> onChange,
                                                      std::function<void()> onGone) {
    if (!c.services().desktop) return nullptr;
    auto watch = c.services().desktop->folderWatcher().watch(
        path, [onChange = std::move(onChange), onGone = std::move(onGone)](uint32_t changes) {
            // The folder itself went away: its watch has ended, so the owner must open a new one.
            if (changes & (Platform::FolderChange::deleted | Platform::FolderChange::rename)) {
                // A report that holds both a deletion and other changes ends here, so onChange is
                // not called for it.
                if (onGone) onGone();
            } else if (onChange) {
                onChange();
            }
        });
    if (!watch) return nullptr;
    return std::shared_ptr<Platform::FolderWatch>(std::move(watch));
}

// Without a pointer service the zero point stands in for the location, just as the monitor's
// callback gives when the controller is gone.
Point BarControllerParts::pointerLocation(BarController& c) {
    return c.services().pointer ? c.services().pointer->location() : Point{};
}

// Stops the monitor without asking dockRectWanted(); a later syncDockRectMonitor() starts it again
// if it is wanted.
void BarControllerParts::pauseForHiddenBars(BarController& c) {
    c.content().pause();
    stopDockRectMonitor(c);
}

void BarControllerParts::setLabelAlpha(SamplePreviewLabelPanel& label, double alpha) {
    label.window().setAlpha(alpha);
}
void BarControllerParts::setLabelGlass(SamplePreviewLabelPanel& label, bool on) {
    label.setGlass(on);
}
