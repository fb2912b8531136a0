#include "Engine/Icons/LiveIconTicker.h"
#include "Engine/Sensing/BadgeMonitor.h"
#include "Platform/PanelHost.h"
#include "UI/Bar/BarController.h"
#include "UI/Bar/BarControllerParts.h"
#include "UI/Bar/SamplePreviewLabelPanel.h"

void BarControllerParts::makeDockRectMonitor(BarController&) {}
void BarControllerParts::syncDockRectMonitor(BarController&) {}
void BarControllerParts::stopDockRectMonitor(BarController&) {}

std::shared_ptr<void> BarControllerParts::watchFolder(BarController&, const std::string&,
                                                      std::function<void()>, std::function<void()>) {
    return nullptr;
}

void BarControllerParts::pauseForHiddenBars(BarController& c) {
    c.liveTicker->setShown(false, false);
    if (c.badgeMonitor) c.badgeMonitor->stop();
    stopDockRectMonitor(c);
}

void BarControllerParts::setLabelAlpha(SamplePreviewLabelPanel& label, double alpha) {
    label.window().setAlpha(alpha);
}
void BarControllerParts::setLabelGlass(SamplePreviewLabelPanel& label, bool on) {
    label.setGlass(on);
}
