/*
 * Drives the hover state machine of the preview panel through pointer events on a virtual clock,
 * so delays are exact and no test sleeps. HoverDriver passes each event to the machine, records
 * the returned actions and keeps one timer on the next deadline; when that fires, the result of
 * tick takes the same path. The first tests follow whole pointer journeys through the driver. The
 * table and the deadline test call the machine directly with chosen times, and some set its public
 * fields to reach a state without the events leading there.
 */
#include <gtest/gtest.h>

#include "Engine/Previews/HoverStateMachine.h"
#include "Platform/Doubles/ManualRunLoop.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace HoverStateMachineTestFile {

namespace {
using Action = HoverStateMachine::Action;
using Actions = HoverStateMachine::Actions;

/// Plays the bar window: feeds events at the virtual clock's uptime, keeps one timer at the
/// machine's next deadline and records the actions it performs.
struct HoverDriver {
    // Uptime starts at 10 rather than 0, so a delay mistaken for an absolute time would fire at
    // the wrong moment.
    Platform::VirtualClock clock{10.0};
    Platform::ManualRunLoop loop{clock};
    HoverStateMachine machine;
    Platform::Cancellable timer;
    std::vector<Action> performed;

    // Rearms even when the list of actions is empty, because an event can move or clear the
    // deadline without asking for anything to be done.
    void perform(const Actions& actions) {
        performed.insert(performed.end(), actions.begin(), actions.end());
        rearm();
    }
    void rearm() {
        // The old timer goes first: left alone, it would tick at an outdated time and still count
        // as pending after the machine has no deadline.
        timer.cancel();
        if (auto deadline = machine.nextDeadline()) {
            // Turns an absolute deadline into a delay: 10.25 at uptime 10.2 gives 0.05. A deadline
            // already past gives 0 instead of a negative delay.
            const double delay = std::max(0.0, *deadline - clock.uptime());
            // The timer fires once; perform then arms the next one if the machine still has a
            // deadline.
            timer = loop.timer(delay, 0, false, [this] { perform(machine.tick(clock.uptime())); });
        }
    }
    void hover(std::optional<int> icon) { perform(machine.iconHovered(icon, clock.uptime())); }
    // Entering and leaving the panel return no actions but can cancel or arm the close, so the
    // timer must be rebuilt here too.
    void enterPanel() {
        machine.panelEntered();
        rearm();
    }
    void exitPanel() {
        machine.panelExited(clock.uptime());
        rearm();
    }
    void click(int icon) { perform(machine.iconClicked(icon)); }
};
} // namespace

TEST(HoverStateMachine, OpensAfterAQuarterSecondOfRest) {
    HoverDriver d;
    d.hover(3);
    d.loop.advance(0.2);
    d.hover(3); // resting on the same icon does not restart the delay
    d.loop.advance(0.04);
    // The first hover at 10.0 makes the open due at 10.25, and it is now 10.24. Had the second
    // hover at 10.2 restarted the delay, the open would come only at 10.45 and the check at 10.26
    // would fail.
    EXPECT_TRUE(d.performed.empty());
    d.loop.advance(0.02);
    EXPECT_EQ(d.performed, (std::vector<Action>{Action::open(3)}));
    EXPECT_EQ(d.loop.pendingTimerCount(), 0u) << "no timer while the preview just rests open";
}

TEST(HoverStateMachine, MovingToAnotherIconBeforeOpeningRestartsTheDelay) {
    HoverDriver d;
    d.hover(3);
    d.loop.advance(0.1);
    d.hover(4);
    d.loop.advance(0.2); // 0.30 after the first hover, 0.20 after the second
    EXPECT_TRUE(d.performed.empty());
    // The hover at 10.1 moved the open to 10.35, so by 10.36 icon 4 has opened and icon 3 never
    // did.
    d.loop.advance(0.06);
    EXPECT_EQ(d.performed, (std::vector<Action>{Action::open(4)}));
}

TEST(HoverStateMachine, SwitchesAtOnceAndSurvivesTheTripIntoThePanel) {
    HoverDriver d;
    d.hover(3);
    d.loop.advance(0.3);
    // With a preview already open, the switch is returned by the hover call itself, without a new
    // delay.
    d.hover(5);
    EXPECT_EQ(d.performed.back(), Action::switchTo(5));
    d.hover(std::nullopt); // leaves the bar toward the panel: close armed 0.3 s out
    d.loop.advance(0.1);
    d.enterPanel(); // arrives in time: the close is cancelled
    d.loop.advance(5.0);
    // The two actions are the open and the switch; five seconds inside the panel add nothing.
    EXPECT_EQ(d.performed.size(), 2u);
    // Leaving the panel arms a new close 0.3 s out, which is why nothing has happened at 0.29 and
    // the panel is shut by 0.31.
    d.exitPanel();
    d.loop.advance(0.29);
    EXPECT_EQ(d.performed.size(), 2u);
    d.loop.advance(0.02);
    EXPECT_EQ(d.performed.back(), Action::close());
    EXPECT_FALSE(d.machine.pointerInPanel);
    EXPECT_EQ(d.loop.pendingTimerCount(), 0u);
}

TEST(HoverStateMachine, ClickedIconStaysShutUntilThePointerMovesOn) {
    HoverDriver d;
    d.hover(3);
    d.loop.advance(0.3);
    d.click(3);
    EXPECT_EQ(d.performed.back(), Action::close());
    d.hover(3);
    d.loop.advance(1.0);
    EXPECT_EQ(d.performed.size(), 2u) << "a clicked icon does not reopen while the pointer rests on it";
    d.machine.reset(); // a reset keeps the suppression
    d.hover(3);
    d.loop.advance(1.0);
    EXPECT_EQ(d.performed.size(), 2u);
    // Moving to no icon lifts the suppression; the next hover on 3 then waits the full quarter
    // second like a first one.
    d.hover(std::nullopt);
    d.hover(3);
    d.loop.advance(0.26);
    EXPECT_EQ(d.performed.back(), Action::open(3));
}

// Each row returns the actions of its last call only, so those of the preparing calls do not
// appear in the expected list. The optional check looks at the state left behind.
TEST(HoverStateMachine, Transitions) {
    struct Row {
        const char* name;
        std::function<Actions(HoverStateMachine&)> run;
        Actions want;
        std::function<bool(const HoverStateMachine&)> check;
    };
    // Ticking at 1 is well past the quarter second after the hover at 0, so the returned machine
    // has the icon open and hovered, with no close armed.
    const auto openOn = [](int icon) {
        HoverStateMachine m;
        m.iconHovered(icon, 0);
        m.tick(1);
        return m;
    };
    const Row rows[] = {
        {"open now from idle", [](auto& m) { return m.openNow(7); }, {Action::open(7)}, nullptr},
        {"open now on the open icon",
         [&](auto& m) {
             m = openOn(7);
             return m.openNow(7);
         },
         {},
         nullptr},
        {"open now on another icon switches and drops a close",
         [&](auto& m) {
             m = openOn(7);
             // Arms a close for 2.3, which openNow has to clear; otherwise the preview just
             // switched to would be shut by it.
             m.iconHovered(std::nullopt, 2);
             return m.openNow(8);
         },
         {Action::switchTo(8)},
         [](const auto& m) { return !m.closeTime && m.hoveredIcon == 8; }},
        {"hover none while in the panel arms no close",
         [&](auto& m) {
             m = openOn(3);
             m.panelEntered();
             return m.iconHovered(std::nullopt, 12);
         },
         {},
         [](const auto& m) { return !m.closeTime; }},
        {"panel exit while an icon is hovered arms no close",
         [&](auto& m) {
             m = openOn(3);
             m.panelEntered();
             // The pointer never reported leaving icon 3, so it still counts as hovered and keeps
             // the preview open.
             m.panelExited(5);
             return Actions{};
         },
         {},
         [](const auto& m) { return !m.closeTime; }},
        {"an armed close is not pushed back",
         [&](auto& m) {
             m = openOn(3);
             m.iconHovered(std::nullopt, 12);
             // The close was armed at 12 for 12.3. If this second report moved it to 12.5, the
             // tick at 12.3 would return nothing.
             m.iconHovered(std::nullopt, 12.2);
             return m.tick(12.3);
         },
         {Action::close()},
         nullptr},
        {"a due open wins over a due close in one tick",
         [](auto& m) {
             m.iconHovered(4, 0);
             // Both are due at the tick: the open since 0.25, the close since 0.1. Only the open
             // is returned, and the close time stays set.
             m.closeTime = 0.1;
             return m.tick(1);
         },
         {Action::open(4)},
         [](const auto& m) { return m.closeTime == 0.1; }},
        {"a pending icon falling due while another is open is dropped",
         [](auto& m) {
             // Sets the fields by hand to pair a pending icon with an open one. The tick must
             // discard the pending icon without an action and leave icon 2 open.
             m.openIcon = 2;
             m.pendingIcon = 4;
             m.pendingTime = 0.5;
             return m.tick(1);
         },
         {},
         [](const auto& m) { return !m.pendingIcon && m.openIcon == 2; }},
        {"click with nothing open",
         [](auto& m) { return m.iconClicked(3); },
         {},
         [](const auto& m) { return m.suppressedIcon == 3; }},
    };
    for (const auto& r : rows) {
        HoverStateMachine m;
        EXPECT_EQ(r.run(m), r.want) << r.name;
        // Rows without a check hold an empty function, and calling one would throw.
        if (r.check) {
            EXPECT_TRUE(r.check(m)) << r.name;
        }
    }
}

TEST(HoverStateMachine, NextDeadlineIsTheEarlierOfOpenAndClose) {
    HoverStateMachine m;
    EXPECT_EQ(m.nextDeadline(), std::nullopt);
    m.pendingIcon = 1;
    m.pendingTime = 5.25;
    m.closeTime = 5.10;
    EXPECT_EQ(m.nextDeadline(), 5.10);
    // On a tie, either time gives the same deadline.
    m.closeTime = 5.25;
    EXPECT_EQ(m.nextDeadline(), 5.25);
    // Without a pending icon the close alone must still supply the deadline.
    m.pendingIcon.reset();
    EXPECT_EQ(m.nextDeadline(), 5.25);
}

} // namespace HoverStateMachineTestFile
