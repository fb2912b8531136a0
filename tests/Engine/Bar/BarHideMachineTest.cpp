/*
 * Feeds the state machine behind a hiding bar with pointer, hold and cover readings at chosen
 * times, and checks whether the bar is shown after each. Time enters through the inputs alone, so
 * the tests need no clock. The machine remembers when the pointer left and when it reached the
 * edge, and turns these into a 0.6 s idle delay before hiding and a 0.12 s dwell before revealing.
 * The helper rules tested at the end decide whether a window covers the bar and which of several
 * deadlines comes first.
 */
#include <gtest/gtest.h>

#include "Engine/Bar/BarHideMachine.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarHideMachineTestFile {

namespace {

// One reading given to the machine and the state expected right after it. A pointer word other
// than "in" or "edge" sets neither flag and so means away.
struct Step {
    double now;
    const char* pointer; // "in", "edge" or "away"
    bool hold;
    bool covered;
    bool wantShown;
};

// Steps must be in order of time, because each builds on the idle and dwell times left by the ones
// before it.
struct Scenario {
    const char* name;
    HidingMode mode;
    bool startHidden;
    std::vector<Step> steps;
};

} // namespace

TEST(BarHideMachine, ModesAgainstPointerAndCovering) {
    using M = HidingMode;
    // In the scenario where the pointer comes back, the touch at 0.5 s clears the idle time and it
    // starts again at 0.7, so 1.2 is just 0.5 s in and 1.3 hides. Where the edge is left early,
    // the dwell starts anew at 0.15: 0.26 is too soon, 0.27 reveals. Where idle time counts on
    // while hidden, it runs from 0, so a cover at 0.7 hides at once; counted from the reveal at
    // 0.3 it would be 0.4 s and the bar would stay.
    const Scenario rows[] = {
        {"off stays shown when away and covered",
         M::off,
         false,
         {{0, "away", false, true, true}, {5, "away", false, true, true}}},
        {"off shows a hidden bar at once", M::off, true, {{0, "away", false, true, true}}},
        {"autoHide hides 0.6 s after the pointer left",
         M::autoHide,
         false,
         {{0, "away", false, false, true},
          {0.59, "away", false, false, true},
          {0.6, "away", false, false, false}}},
        {"autoHide: coming back before 0.6 s restarts the idle time",
         M::autoHide,
         false,
         {{0, "away", false, false, true},
          {0.5, "in", false, false, true},
          {0.7, "away", false, false, true},
          {1.2, "away", false, false, true},
          {1.3, "away", false, false, false}}},
        {"autoHide: a hold keeps the bar shown",
         M::autoHide,
         false,
         {{0, "away", true, false, true}, {2, "away", true, false, true}}},
        {"autoHide reveals after a 0.12 s dwell on the edge",
         M::autoHide,
         true,
         {{0, "edge", false, false, false},
          {0.11, "edge", false, false, false},
          {0.12, "edge", false, false, true}}},
        {"autoHide: leaving the edge early clears the dwell",
         M::autoHide,
         true,
         {{0, "in", false, false, false},
          {0.1, "away", false, false, false},
          {0.15, "in", false, false, false},
          {0.26, "in", false, false, false},
          {0.27, "in", false, false, true}}},
        {"autoHide: a hold reveals at once", M::autoHide, true, {{0, "away", true, false, true}}},
        {"hideWhenCovered: uncovered stays shown",
         M::hideWhenCovered,
         false,
         {{0, "away", false, false, true}, {5, "away", false, false, true}}},
        {"hideWhenCovered: covered hides after 0.6 s away",
         M::hideWhenCovered,
         false,
         {{0, "away", false, true, true},
          {0.59, "away", false, true, true},
          {0.6, "away", false, true, false}}},
        {"hideWhenCovered: pointer on the bar keeps it shown",
         M::hideWhenCovered,
         false,
         {{0, "in", false, true, true}, {2, "in", false, true, true}}},
        {"hideWhenCovered: an uncovered hidden bar shows wherever the pointer is",
         M::hideWhenCovered,
         true,
         {{0, "away", false, true, false}, {1, "away", false, false, true}}},
        {"hideWhenCovered: idle time counts on while hidden, so a new cover hides at once",
         M::hideWhenCovered,
         true,
         {{0, "away", false, true, false},
          {0.3, "away", false, false, true},
          {0.7, "away", false, true, false}}},
        {"hideWhenCovered: dwell on the edge reveals a covered bar",
         M::hideWhenCovered,
         true,
         {{0, "edge", false, true, false}, {0.12, "edge", false, true, true}}},
        {"hideWhenCovered: a hold reveals a covered bar",
         M::hideWhenCovered,
         true,
         {{0, "away", true, true, true}}},
    };
    for (const auto& r : rows) {
        // A fresh machine for each scenario, so that no idle or dwell time leaks from one into the
        // next.
        BarHideMachine m;
        m.shown = !r.startHidden;
        for (const auto& s : r.steps) {
            const BarHideMachine::Inputs in{r.mode,
                                            std::string_view(s.pointer) == "in",
                                            std::string_view(s.pointer) == "edge",
                                            s.hold,
                                            s.covered,
                                            s.now};
            EXPECT_EQ(m.update(in), s.wantShown) << r.name << " at " << s.now;
            // The returned value and the stored state have to agree, since callers may read
            // either.
            EXPECT_EQ(m.shown, s.wantShown) << r.name << " at " << s.now;
        }
    }
}

// The first update starts the idle time, and switching hiding off has to drop it. Comparing with a
// new machine covers every field that its equality looks at, so a leftover time cannot hide the
// bar as soon as hiding is turned on again.
TEST(BarHideMachine, OffClearsPendingTimes) {
    BarHideMachine m;
    m.update({HidingMode::autoHide, false, false, false, false, 1.0});
    ASSERT_TRUE(m.idleSince);
    m.update({HidingMode::off, false, false, false, false, 1.1});
    EXPECT_EQ(m, BarHideMachine{});
}

TEST(BarHideMachine, DeadlinesWhileWaiting) {
    BarHideMachine m;
    m.update({HidingMode::autoHide, false, false, false, false, 10.0});
    // Idle since 10.0 gives 10.0 + 0.6 = 10.6. Once that moment is reached there is nothing left
    // to wait for and the deadline is empty, so a caller does not schedule a look for the present.
    EXPECT_EQ(m.deadline(10.2), 10.6);
    EXPECT_EQ(m.deadline(10.6), std::nullopt);
    // In doubles 10.6 - 10.0 comes out slightly below 0.6, so the look at 10.61 keeps clear of the
    // rounding.
    m.update({HidingMode::autoHide, false, false, false, false, 10.61});
    ASSERT_FALSE(m.shown);
    // Now hidden with the pointer at the edge, the machine waits for the dwell instead: 11.0 +
    // 0.12.
    m.update({HidingMode::autoHide, false, true, false, false, 11.0});
    EXPECT_DOUBLE_EQ(*m.deadline(11.0), 11.12);
}

TEST(CoverRule, WindowMustOverlapBothDisplayAndBar) {
    const Rect display{0, 0, 1000, 800};
    const Rect bar{100, 700, 300, 64};
    // The window spans x 50 to 250 and y 650 to 850, the bar x 100 to 400 and y 700 to 764, so
    // they share an area on the display.
    EXPECT_TRUE(CoverRule::isCovered({{50, 650, 200, 200}}, display, bar));
    EXPECT_FALSE(CoverRule::isCovered({{500, 0, 200, 200}}, display, bar));
    // Touching edges have no positive overlap.
    EXPECT_FALSE(CoverRule::isCovered({{400, 700, 100, 64}}, display, bar));
    // The window lies exactly on the bar, but the display given starts at x = 2000, so a window
    // elsewhere does not count for it.
    EXPECT_FALSE(CoverRule::isCovered({{100, 700, 300, 64}}, {2000, 0, 800, 600}, bar));
    EXPECT_FALSE(CoverRule::isCovered({}, display, bar));
}

TEST(PointerDeadlines, Earliest) {
    // Empty entries are passed over, and a list without one real time gives no deadline rather
    // than zero.
    EXPECT_EQ(PointerDeadlines::earliest({}), std::nullopt);
    EXPECT_EQ(PointerDeadlines::earliest({std::nullopt, std::nullopt}), std::nullopt);
    EXPECT_EQ(PointerDeadlines::earliest({3.0, std::nullopt, 1.5, 2.0}), 1.5);
}

} // namespace BarHideMachineTestFile
