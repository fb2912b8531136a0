/*
 * Keeps one non-interactive preview bar, with a label beside it, on the displays that should have
 * one. A pass of apply drops bars on unwanted displays, builds one content for the whole pass,
 * then for a wanted display writes that content into its front bar or creates a bar. Creation ends
 * in barChanged, which attaches the label and a move hook on the panel; from then on a panel move
 * leads back to positionLabel. The hook holds weak references, so it does nothing once the cycle
 * or the panel has gone.
 */
#include "UI/Bar/Coordinator/SampleBarCycle.h"

#include <algorithm>

#include "Engine/Bar/BarSnapMath.h"
#include "Engine/Rules/BarPlanner.h"
#include "Platform/PanelHost.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/BarControllerParts.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/PopUps/SamplePreviewLabelPanel.h"

namespace {
constexpr double sampleLabelGap = 4;
} // namespace

SampleBarCycle::SampleBarCycle(BarController& c) : c_(c) {}
SampleBarCycle::~SampleBarCycle() = default;

void SampleBarCycle::apply(const WindowSnapshot& snapshot, bool screensChanged) {
    c_.content().syncIconRendering();
    c_.syncGlass();
    const auto wanted =
        BarPlanner::displaysNeedingBars(snapshot.displays, c_.preferences().showBarOnDockDisplay());
    // Runs before the loop, so the work below never touches a bar whose display has dropped out of
    // the wanted list.
    c_.bars().closeDisplaysNotIn(wanted);
    // Every sample bar shows the same made-up content.
    const BarContent look = c_.content().build({}, snapshot);
    for (const uint32_t id : wanted) {
        const auto s = c_.placement().screen(id);
        if (!s) continue;
        c_.bars().list(id);
        const BarSet::List bars = c_.bars().on(id);
        if (screensChanged)
            for (auto& bar : bars)
                c_.placement().place(*bar, *s, false);
        // An existing bar is rewritten in place. A missing one is created only while the bars are
        // not hidden by the shortcut, since hiding closes them and the next pass would otherwise
        // bring them back.
        if (!bars.empty())
            writeBar(c_, *bars.front(), look.apps, look.pinned, look.recents, look.stackIcon, *s);
        else if (!c_.hiding().barsHidden())
            c_.bars().add(id, createBar(id, *s, look));
    }
    // Comes after the loop so that bars created in this pass also get their hiding state and
    // placement.
    c_.hiding().applyBehavior();
}

// Works in a chain: the icon counts give the position, the position's edge gives the size, and
// both give the frame the panel is built with. The caller adds the returned bar to the set.
std::shared_ptr<Bar> SampleBarCycle::createBar(uint32_t displayID, const Platform::ScreenInfo& s,
                                               const BarContent& look) {
    const std::string uuid = c_.placement().displayUUID(displayID);
    const double iconSize = c_.preferences().iconSize();
    // The stack icon takes a slot only when there are recents to stand for: with the icon on,
    // three recents give 1 and none give 0.
    const int tail = look.stackIcon && !look.recents.empty() ? 1 : 0;
    const SnapPosition p = c_.placement().resolvedPosition(uuid, s, static_cast<int>(look.apps.size()),
                                                           static_cast<int>(look.pinned.size()), tail);
    const Size size = BarSnapMath::barSize(p.edge, iconSize, static_cast<int>(look.apps.size()),
                                           static_cast<int>(look.pinned.size()), tail,
                                           c_.services().measuredEmptyTextWidth());
    const Rect frame = c_.placement().barFrame(p, size, s);
    auto panel = std::make_shared<DockPanel>(displayID, uuid, frame, BarControllerParts::panelServices(c_));
    panel->takesInput = false;
    panel->setGlass(c_.preferences().glassEffect());
    panel->setEdge(p.edge);
    panel->settledFrame = frame;
    // The model is filled before the panel is ordered front, so the bar does not first appear
    // empty.
    BarModel& model = panel->model();
    model.iconSize = iconSize;
    model.emptyTextWidth = c_.services().measuredEmptyTextWidth();
    model.apps = look.apps;
    model.pinned = look.pinned;
    model.stackIcon = look.stackIcon;
    model.recents = look.recents;
    auto bar = std::make_shared<Bar>(c_.bars().takeSeq(), panel, p);
    c_.placement().barOpened(*bar);
    panel->orderFrontRegardless();
    // Must follow orderFrontRegardless, because positionLabel orders the label out while the panel
    // is not visible. The bar is passed directly, as it is not in the set yet and the move hook
    // could not find it.
    barChanged(*bar);
    return bar;
}

void SampleBarCycle::barChanged(Bar& bar) {
    if (!c_.services().panels) return;
    // The label and the hook are made once per bar; later calls only reposition.
    if (!bar.previewLabel) {
        bar.previewLabel =
            std::make_unique<SamplePreviewLabelPanel>(*c_.services().panels, c_.preferences().glassEffect());
        bar.previewLabel->window().setAlpha(bar.panel->alpha());
        // The panel's move hook keeps the label beside the bar; the bar is looked up again each time.
        const auto weak = life_.weak();
        // The panel stores this hook itself, so a strong pointer here would keep the panel alive
        // for good.
        std::weak_ptr<DockPanel> weakPanel = bar.panel;
        auto follow = [weak, weakPanel] {
            auto* self = weak.get();
            auto p = weakPanel.lock();
            if (!self || !p) return;
            if (Bar* b = self->c_.bars().find(*p)) self->positionLabel(*b);
        };
        bar.panel->onWindowMoved = follow;
    }
    positionLabel(bar);
}

// Puts the label on the side of the bar that faces into the screen, centred along the bar. With a
// bottom bar whose top is at 70, the label starts at 74.
void SampleBarCycle::positionLabel(Bar& bar) {
    if (!bar.previewLabel) return;
    auto& label = bar.previewLabel->window();
    const Rect F = bar.panel->frame();
    const auto s = c_.placement().screen(bar.panel->displayID());
    // A bar under 8 in either direction carries no label: 300 by 6 hides it, 300 by 8 keeps it.
    if (!bar.panel->isVisible() || !s || std::min(F.width, F.height) < 8) {
        if (label.isVisible()) label.orderOut();
        return;
    }
    // Spans the full screen except what lies above the visible frame, so the label may overlap
    // space reserved at the sides or bottom.
    const Rect R{s->frame.minX(), s->frame.minY(), s->frame.width, s->visibleFrame.maxY() - s->frame.minY()};
    constexpr double w = SamplePreviewLabelPanel::width, h = SamplePreviewLabelPanel::height;
    double x = 0, y = 0;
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
    // The upper limit is applied last, so it wins if the area is narrower than the label.
    x = std::min(std::max(x, R.minX()), R.maxX() - w);
    y = std::min(std::max(y, R.minY()), R.maxY() - h);
    const Rect frame{x, y, w, h};
    if (label.frame() != frame) label.setFrame(frame);
    if (!label.isVisible()) label.orderFront();
}

// Observers are cleared before the early return, so that happens for a bar without a label too.
void SampleBarCycle::barRemoved(Bar& bar) {
    bar.labelObservers.clear();
    if (!bar.previewLabel) return;
    bar.previewLabel->window().orderOut();
    bar.previewLabel.reset();
}
