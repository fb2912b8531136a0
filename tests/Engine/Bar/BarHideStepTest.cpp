/*
 * Checks one look at a bar: the step takes the pointer, mouse button and time together with the
 * bar's geometry and state, updates the hiding machine it is given, and answers whether to slide,
 * whether to fade and when to look again. The machine is carried from look to look by the caller,
 * so results depend on the looks made before. The tests cover what holds a bar shown, how the area
 * that counts as the bar shrinks to its strip while hidden, and how fading follows the same holds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Bar/BarHideStep.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarHideStepTestFile {

namespace {

// A 1000 × 800 screen with a bar at its bottom edge; hidden, 24 points of it stay on screen.
const Rect screen{0, 0, 1000, 800};
const Rect shown{300, 0, 400, 64};
constexpr Point away{500, 500};
constexpr Point onBar{500, 40}; // over the shown bar, above its strip
constexpr Point inStrip{500, 10};

// `busy` covers the bar's own pop-up, menu or drag, `userMoved` a move by the person. wantShown is
// the state after the last look, wantSlides the number of slides over all the looks.
struct Row {
    const char* name;
    HidingMode mode;
    bool startHidden;
    Point pointer;
    bool leftDown;
    bool busy;
    bool userMoved;
    bool covered;
    bool wantShown;
    int wantSlides;
};

// `slides` adds up over the looks, while `last` keeps the outcome of the final one alone.
struct Looks {
    BarHideMachine machine;
    int slides = 0;
    BarHideStep::Outcome last;
};

/// Looks at t = 0, 0.3 and 1 s with nothing moving.
Looks run(const Row& r) {
    Looks out;
    out.machine.shown = !r.startHidden;
    BarHideStep::BarLook bar;
    bar.edge = BarEdge::bottom;
    bar.screen = screen;
    bar.usable = screen;
    bar.shown = shown;
    bar.busy = r.busy;
    bar.userMoved = r.userMoved;
    bar.covered = r.covered;
    // The first look starts the idle or dwell time. At 0.3 s the 0.12 s dwell has passed but the
    // 0.6 s idle delay has not, so a reveal from the strip happens there and a slide away at 1 s.
    for (double t : {0.0, 0.3, 1.0}) {
        BarHideStep::Tick tick;
        tick.mode = r.mode;
        tick.pointer = r.pointer;
        tick.now = t;
        tick.leftDown = r.leftDown;
        tick.strip = 24;
        // The step changes the machine in place, which is how the times started at one look reach
        // the next.
        out.last = BarHideStep::step(out.machine, tick, bar);
        if (out.last.slide) ++out.slides;
    }
    return out;
}

} // namespace

TEST(BarHideStep, WhatHoldsABarShownAndWhereThePointerCountsAsOnIt) {
    using M = HidingMode;
    // clang-format off
    const Row rows[] = {
        // name                                            mode         hidden pointer  left   busy   moved  covered shown slides
        {"nothing holds: the bar slides away",            M::autoHide, false, away,    false, false, false, false, false, 1},
        {"its own pop-up, menu or drag holds it",         M::autoHide, false, away,    false, true,  false, false, true,  0},
        {"a press elsewhere holds nothing",               M::autoHide, false, away,    true,  false, false, false, false, 1},
        {"the person moving it holds it",                 M::autoHide, false, away,    false, false, true,  false, true,  0},
        {"the pointer on the shown bar keeps it",         M::autoHide, false, onBar,   false, false, false, false, true,  0},
        {"hidden: the strip reveals after the dwell",     M::autoHide, true,  inStrip, false, false, false, false, true,  1},
        {"hidden: above the strip is off the bar",        M::autoHide, true,  onBar,   false, false, false, false, false, 0},
        {"hidden: a press where it shows brings it back", M::autoHide, true,  onBar,   true,  false, false, false, true,  1},
        {"hidden: its own pop-up brings it back",         M::autoHide, true,  away,    false, true,  false, false, true,  1},
        {"a bar the person moves turns but never slides", M::autoHide, true,  inStrip, false, false, true,  false, true,  0},
        {"uncovered: stays though the pointer is away",   M::hideWhenCovered, false, away, false, false, false, false, true, 0},
        {"covered: slides away",                          M::hideWhenCovered, false, away, false, false, false, true, false, 1},
        {"covered but held: stays",                       M::hideWhenCovered, false, away, false, true,  false, true, true,  0},
    };
    // clang-format on
    for (const auto& row : rows) {
        // The slide count catches what the final state cannot: a bar that slid away and came back
        // would end up shown, but with two slides instead of none. For a bar being moved by the
        // person it shows the reverse, a state that turned to shown without a slide.
        const Looks r = run(row);
        EXPECT_EQ(r.machine.shown, row.wantShown) << row.name;
        EXPECT_EQ(r.slides, row.wantSlides) << row.name;
        EXPECT_EQ(r.last.faded, std::nullopt) << row.name << ": fading is off";
    }
}

TEST(BarHideStep, FadesWhileThePointerIsOffThePanelAndNothingHoldsIt) {
    using M = HidingMode;
    struct FadeRow {
        const char* name;
        M mode;
        bool fading;
        bool startHidden;
        Point pointer;
        bool busy;
        bool userMoved;
        std::optional<bool> want;
    };
    // `want` has three values: empty when fading is off, true to fade and false to stand at full
    // strength. Over a hidden bar, onBar at y = 40 lies above the 24 pt strip and so is off the
    // panel, while inStrip at y = 10 is on it.
    const FadeRow rows[] = {
        {"fading off", M::off, false, false, away, false, false, std::nullopt},
        {"pointer away", M::off, true, false, away, false, false, true},
        {"pointer on the bar", M::off, true, false, onBar, false, false, false},
        {"away, its own pop-up open", M::off, true, false, away, true, false, false},
        {"away, the person moving it", M::off, true, false, away, false, true, false},
        {"hidden: over where it shows, off its strip", M::autoHide, true, true, onBar, false, false, true},
        {"hidden: on its strip", M::autoHide, true, true, inStrip, false, false, false},
    };
    for (const auto& f : rows) {
        // Look once: the strip's dwell has not passed, a hidden bar is still hidden.
        BarHideMachine machine;
        machine.shown = !f.startHidden;
        // The time and the bar's edge keep their defaults here. The two hidden rows depend on the
        // edge, as it decides where the strip lies.
        BarHideStep::Tick tick;
        tick.mode = f.mode;
        tick.fading = f.fading;
        tick.pointer = f.pointer;
        tick.strip = 24;
        BarHideStep::BarLook bar;
        bar.screen = screen;
        bar.usable = screen;
        bar.shown = shown;
        bar.busy = f.busy;
        bar.userMoved = f.userMoved;
        EXPECT_EQ(BarHideStep::step(machine, tick, bar).faded, f.want) << f.name;
    }
}

TEST(BarHideStep, AsksToLookAgainWhenTheIdleDelayEndsAndNeverWhileHidingIsOff) {
    BarHideMachine machine;
    BarHideStep::Tick tick;
    tick.mode = HidingMode::autoHide;
    tick.pointer = away;
    tick.now = 5;
    tick.strip = 24;
    BarHideStep::BarLook bar;
    bar.screen = screen;
    bar.usable = screen;
    bar.shown = shown;
    // The pointer is first seen away at t = 5, so the next look is due when the idle delay counted
    // from there ends.
    EXPECT_EQ(BarHideStep::step(machine, tick, bar).deadline, 5 + BarHideMachine::idleDelay);
    // The same machine goes on, with the idle time from the look before still pending; switching
    // off has to drop that deadline, and fading must not bring in one of its own.
    tick.mode = HidingMode::off;
    tick.fading = true;
    EXPECT_EQ(BarHideStep::step(machine, tick, bar).deadline, std::nullopt);
}

} // namespace BarHideStepTestFile
