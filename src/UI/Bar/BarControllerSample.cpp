/*
 * Creates and updates the sample bars and keeps a preview label beside each. One made-up content
 * is built per pass and given to all wanted displays: an existing bar is updated, a missing one is
 * created unless bars are hidden, and the hiding behaviour is applied at the end. A label is made
 * on the first sync of its bar and then follows the panel through its move hook.
 */
#include "Engine/Bar/BarSnapMath.h"
#include "Platform/Desktop.h"
#include "Platform/PanelHost.h"
#include "Settings/Preferences.h"
#include "UI/Bar/BarControllerParts.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/Bar.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/PopUps/SamplePreviewLabelPanel.h"

namespace {
constexpr double sampleLabelGap = 4;
} // namespace

void BarController::applySample(const WindowSnapshot& snapshot, bool screensChanged) {
    content_->syncIconRendering();
    syncGlass();
    const auto wanted = displaysNeedingBars(snapshot.displays);
    bars_.closeDisplaysNotIn(wanted);
    // Every sample bar shows the same made-up content.
    const BarContent look = content_->build({}, snapshot);
    for (const uint32_t id : wanted) {
        const auto s = placement().screen(id);
        // A wanted display without screen data is passed over and gets its bar on a later pass.
        if (!s) continue;
        bars_.list(id);
        const BarSet::List bars = bars_.on(id);
        // After a screen change the old frames refer to the old geometry, so the bars are put in
        // place at once, without a slide, before their content is updated.
        if (screensChanged)
            for (auto& bar : bars)
                placement().place(*bar, *s, false);
        if (!bars.empty())
            update(*bars.front(), look.apps, look.pinned, look.recents, look.stackIcon, *s);
        else if (!hiding().barsHidden())
            bars_.add(id, createSampleBar(id, *s, look));
    }
    hiding().applyBehavior();
}

std::shared_ptr<Bar> BarController::createSampleBar(uint32_t displayID, const Platform::ScreenInfo& s,
                                                    const BarContent& look) {
    const std::string uuid = placement().displayUUID(displayID);
    const double iconSize = preferences().iconSize();
    // The recent items share a single stack icon, so three of them add one place to the bar and
    // not three. Without recent items, or without the icon, the tail is zero.
    const int tail = look.stackIcon && !look.recents.empty() ? 1 : 0;
    const SnapPosition p = placement().resolvedPosition(uuid, s, static_cast<int>(look.apps.size()),
                                                        static_cast<int>(look.pinned.size()), tail);
    // The position has to be resolved before this, since the bar's size depends on its edge, and
    // the frame in turn needs both.
    const Size size = BarSnapMath::barSize(p.edge, iconSize, static_cast<int>(look.apps.size()),
                                           static_cast<int>(look.pinned.size()), tail, emptyTextWidth());
    const Rect frame = placement().barFrame(p, size, s);
    auto panel =
        std::make_shared<DockPanel>(displayID, uuid, frame, BarControllerParts::panelServices(*this));
    panel->isSample = true;
    panel->setGlass(preferences().glassEffect());
    panel->setEdge(p.edge);
    panel->settledFrame = frame;
    BarModel& model = panel->model();
    model.iconSize = iconSize;
    model.emptyTextWidth = emptyTextWidth();
    model.apps = look.apps;
    model.pinned = look.pinned;
    model.stackIcon = look.stackIcon;
    model.recents = look.recents;
    auto bar = std::make_shared<Bar>(bars_.takeSeq(), panel, p);
    // The model is filled before the panel comes to the front, so it does not first appear empty.
    // The label follows last, because positionPreviewLabel() hides it while the panel is not
    // visible.
    panel->orderFrontRegardless();
    syncLabel(*bar);
    return bar;
}

// Does nothing for ordinary bars, which is why place() can call it for any bar.
void BarController::syncLabel(Bar& bar) {
    if (!isSample || !services().panels) return;
    if (!bar.previewLabel) {
        bar.previewLabel =
            std::make_unique<SamplePreviewLabelPanel>(*services().panels, preferences().glassEffect());
        bar.previewLabel->window().setAlpha(bar.panel->alpha());
        // The panel's move hook keeps the label beside the bar; the bar is looked up again each time.
        const auto weak = life().weak();
        // The panel owns this hook, so a strong reference to the panel in it would be a cycle that
        // keeps the panel alive.
        std::weak_ptr<DockPanel> weakPanel = bar.panel;
        auto follow = [weak, weakPanel] {
            auto* self = weak.get();
            auto p = weakPanel.lock();
            if (!self || !p) return;
            if (Bar* b = self->bars().find(*p)) self->positionPreviewLabel(*b);
        };
        bar.panel->onWindowMoved = follow;
    }
    positionPreviewLabel(bar);
}

void BarController::positionPreviewLabel(Bar& bar) {
    if (!bar.previewLabel) return;
    auto& label = bar.previewLabel->window();
    const Rect F = bar.panel->frame();
    const auto s = placement().screen(bar.panel->displayID());
    // A panel thinner than 8 on either side has no room worth labelling: a frame of 400 by 6 takes
    // the label off the screen.
    if (!bar.panel->isVisible() || !s || std::min(F.width, F.height) < 8) {
        if (label.isVisible()) label.orderOut();
        return;
    }
    // The area reaches from the bottom of the screen to the top of its visible part, so the label
    // may lie over the Dock's strip but not over the menu bar.
    const Rect R{s->frame.minX(), s->frame.minY(), s->frame.width, s->visibleFrame.maxY() - s->frame.minY()};
    constexpr double w = SamplePreviewLabelPanel::width, h = SamplePreviewLabelPanel::height;
    double x = 0, y = 0;
    // The label goes on the side facing the screen's centre. The y axis points up, so a bottom bar
    // ending at y 70 has its label start at 74, while a top bar also subtracts the label's height.
    switch (bar.position.edge) {
    case BarEdge::bottom:
        x = F.midX() - w / 2;
        y = F.maxY() + sampleLabelGap;
        break;
    case BarEdge::top:
        x = F.midX() - w / 2;
        y = F.minY() - sampleLabelGap - h;
        break;
    case BarEdge::left:
        x = F.maxX() + sampleLabelGap;
        y = F.midY() - h / 2;
        break;
    case BarEdge::right:
        x = F.minX() - sampleLabelGap - w;
        y = F.midY() - h / 2;
        break;
    }
    // Keeps the label inside the area near a corner. For a width of 200 on a screen from 0 to
    // 1440, x stays between 0 and 1240.
    x = std::min(std::max(x, R.minX()), R.maxX() - w);
    y = std::min(std::max(y, R.minY()), R.maxY() - h);
    const Rect frame{x, y, w, h};
    if (label.frame() != frame) label.setFrame(frame);
    if (!label.isVisible()) label.orderFront();
}

// Can be called again without effect. The panel's move hook stays set, but finds no label and
// returns.
void BarController::removeLabel(Bar& bar) {
    bar.labelObservers.clear();
    if (!bar.previewLabel) return;
    bar.previewLabel->window().orderOut();
    bar.previewLabel.reset();
}
