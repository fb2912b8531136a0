/*
 * Carries the choices made in setup to two sets of bars, the real ones and the samples. Positions
 * are read back from the real bars' placement alone, so that is written first; the samples follow,
 * and the change callbacks run last, when listeners can already read the new state.
 */
#include "App/SetupBars.h"

#include <map>

#include "App/SampleBars.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Platform/Screens.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Placement/BarPlacement.h"

SetupBars::SetupBars(BarController& real, SampleBars& samples, Platform::Screens& screens)
    : real_(real), samples_(samples), screens_(screens) {}

std::vector<SetupDisplay> SetupBars::displays() const {
    std::vector<std::tuple<uint32_t, std::string, SnapPosition>> entries;
    for (const auto& s : screens_.screens()) {
        // A screen without a number, or with number 0, has no key to store a position under, so it
        // is left out.
        if (!s.displayID || *s.displayID == 0) continue;
        entries.emplace_back(*s.displayID, s.name, real_.placement().position(*s.displayID));
    }
    return SetupDisplay::list(entries);
}

SetupBarActions SetupBars::actions() {
    const auto weak = life_.weak();
    SetupBarActions a;
    a.currentPosition = [weak] {
        const SetupBars* self = weak.get();
        const auto list = self ? self->displays() : std::vector<SetupDisplay>{};
        // The first listed display speaks for all; with no display, or this object gone, the
        // answer is bottom middle.
        return list.empty() ? SnapPosition{BarEdge::bottom, BarSpot::middle} : list.front().position;
    };
    a.setPosition = [weak](const SnapPosition& p) {
        if (auto* self = weak.get()) self->setPosition(p);
    };
    a.displays = [weak] {
        const SetupBars* self = weak.get();
        return self ? self->displays() : std::vector<SetupDisplay>{};
    };
    a.setDisplayPosition = [weak](uint32_t id, const SnapPosition& p) {
        if (auto* self = weak.get()) self->setDisplayPosition(id, p);
    };
    a.showBarOnMainChanged = [weak] {
        if (auto* self = weak.get()) self->showBarOnMainChanged();
    };
    a.applyLook = [weak] {
        if (auto* self = weak.get()) self->applyLook();
    };
    a.setSampleBarsVisible = [weak](bool visible) {
        if (auto* self = weak.get()) self->setSampleBarsVisible(visible);
    };
    return a;
}

void SetupBars::setPosition(const SnapPosition& p) {
    // displays() returns a list of its own, so changing placements inside the loop does not
    // disturb it.
    for (const auto& d : displays())
        real_.placement().setPosition(p, d.id);
    // Also clears the samples' per-display positions, and does nothing while no samples are shown.
    samples_.moveTo(p);
    if (onDisplaysChanged) onDisplaysChanged();
}

void SetupBars::setDisplayPosition(uint32_t id, const SnapPosition& p) {
    real_.placement().setPosition(p, id);
    samples_.moveTo(id, p);
    if (onDisplaysChanged) onDisplaysChanged();
}

void SetupBars::showBarOnMainChanged() {
    if (onPreferencesChanged) onPreferencesChanged();
    BarController* sample = samples_.controller();
    if (sample && !sample->isStopped()) sample->monitor().poll(true, false);
}

void SetupBars::applyLook() {
    // The second entry is null while no samples exist, hence the test in the loop.
    for (BarController* c : {&real_, samples_.controller()}) {
        if (!c) continue;
        c->syncGlass();
        c->hiding().applyBehavior();
        c->forcePoll();
    }
    if (onPreferencesChanged) onPreferencesChanged();
}

void SetupBars::setSampleBarsVisible(bool visible) {
    if (!visible) {
        samples_.hide();
        return;
    }
    const auto list = displays();
    // Only the starting position: show() puts every sample bar here, then moves the displays in
    // `perDisplay` to their own places.
    const SnapPosition position =
        list.empty() ? SnapPosition{BarEdge::bottom, BarSpot::middle} : list.front().position;
    std::map<uint32_t, SnapPosition> perDisplay;
    for (const auto& d : list)
        perDisplay.emplace(d.id, d.position); // the first screen with an id wins
    samples_.show(position, perDisplay);
}
