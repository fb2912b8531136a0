/*
 * Drives the raising and minimizing of windows on a simulated desktop and compares the timed
 * Accessibility requests with exact lists. A raise makes a first pass over the windows at once,
 * checks after 200 ms whether the app has come forward, and then either makes its final pass or
 * asks for frontmost and makes that pass 150 ms later. A manual loop on a virtual clock runs these
 * follow-ups, so nothing happens between the steps until a test advances it. The later tests cut
 * in between the steps with a second click, a lost grant or a destroyed activator.
 */
#include "Engine/Actions/WindowActivator.h"

#include <gtest/gtest.h>

#include "Engine/RecordingAccessibility.h"
#include "Engine/SimLook.h"
#include "Platform/Doubles/VirtualClock.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace WindowActivatorTestFile {

using namespace SimLook;

namespace {

constexpr int32_t finder = 10, editor = 20;

// Members are destroyed in reverse order, so the activator goes before the mode, the recorder, the
// desktop, the loop and the clock it was built on. Keep it declared last.
struct ActivatorWorld {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    std::unique_ptr<RecordingAccessibility> ax;
    std::unique_ptr<DeskMode> mode;
    std::unique_ptr<WindowActivator> activator;
    double start = 0;

    /// The finder (window 11) in front; the editor (windows 21, 22) behind it, coming forward
    /// `activationDelay` seconds after it is asked to.
    explicit ActivatorWorld(double activationDelay = 0.0) {
        SimWorld world = twoDisplays();
        SimApp e = app(editor, "Editor");
        e.activationDelay = activationDelay;
        addApp(world, app(finder, "Finder"), {window(11, finder, {0, 30, 800, 600}, "Home")});
        addApp(world, e,
               {window(21, editor, {100, 100, 600, 400}, "One"),
                window(22, editor, {150, 150, 600, 400}, "Two")});
        world.frontmost = finder;
        desk = std::make_unique<SimDesktop>(loop, clock, world);
        ax = std::make_unique<RecordingAccessibility>(desk->accessibility(), clock);
        mode = std::make_unique<DeskMode>(*desk);
        activator = std::make_unique<WindowActivator>(loop, desk->workspace(), *ax, mode->normal());
        // Taken once everything is built, so that the times in effects() count from 0 whatever the
        // clock started at.
        start = clock.uptime();
    }
    // The window must be on the desktop, as the lookup is dereferenced unchecked; a test that
    // closes one has to open it again before asking for it.
    WindowInfo info(uint32_t id) {
        const auto w = desk->window(id);
        return WindowInfo{id, w->pid, "", std::nullopt, w->title, w->frame, 1};
    }
    static std::shared_ptr<ClickOutcome> outcome(const char* action, int32_t clicked) {
        return std::make_shared<ClickOutcome>(action, clicked, std::vector<uint32_t>{});
    }
    /// The effects so far as "time: request element", times rounded to milliseconds after the start.
    std::vector<std::string> effects() {
        // The low 32 bits of an element's token hold the window number. Zero there means the
        // element is the app itself, which is then named by its process id, as in "app 20". Adding
        // 0.5 before the cut to int rounds: a difference of 0.1999999 s gives 200, not 199.
        std::vector<std::string> out;
        for (const auto& c : ax->effects()) {
            const auto w = c.element.token & 0xffffffffu;
            out.push_back(std::to_string(int((c.at - start) * 1000 + 0.5)) + ": " + c.what + " " +
                          (w ? std::to_string(w) : "app " + std::to_string(c.element.pid)));
        }
        return out;
    }
    int32_t frontmost() { return desk->workspace().frontmostApplication()->pid; }
};

using Effects = std::vector<std::string>;

} // namespace

// The app needs 300 ms to come forward, so the check at 200 ms still finds the finder in front and
// sends AXFrontmost. The final pass follows at 200 + 150 = 350 ms. Both passes go through the list
// in the order given, 22 and then 21, which leaves 21 on top.
TEST(WindowActivator, AFirstClickRaisesActivatesAndAsksForFrontmostWhenTheAppIsSlow) {
    ActivatorWorld w(0.3);
    w.activator->raise(editor, {w.info(22), w.info(21)}, ActivatorWorld::outcome("raise", editor));
    EXPECT_EQ(w.frontmost(), finder) << "asked, not yet in front";
    w.loop.advance(0.19);
    w.loop.advance(0.01);
    EXPECT_EQ(w.frontmost(), editor) << "the frontmost request brought it forward";
    w.loop.advance(0.2);
    EXPECT_EQ(w.effects(),
              (Effects{"0: action AXRaise 22", "0: set AXMain 22", "0: action AXRaise 21", "0: set AXMain 21",
                       "200: set AXFrontmost app 20", "350: action AXRaise 22", "350: set AXMain 22",
                       "350: action AXRaise 21", "350: set AXMain 21"}));
    EXPECT_EQ(w.desk->onScreenWindowIDs().front(), 21u) << "the last raised stands in front";
    EXPECT_EQ(w.loop.pendingTimerCount(), 0u) << "nothing is left scheduled";
}

// Without a delay the editor is in front before the check, so no AXFrontmost is sent and the final
// pass comes at 200 ms instead of 350. Advancing a full second shows that no third pass follows.
TEST(WindowActivator, AnAppThatComesForwardGetsItsFinalPassAtTheCheck) {
    ActivatorWorld w;
    w.activator->raise(editor, {w.info(21)}, ActivatorWorld::outcome("raise", editor));
    EXPECT_EQ(w.frontmost(), editor);
    w.loop.advance(1.0);
    EXPECT_EQ(w.effects(), (Effects{"0: action AXRaise 21", "0: set AXMain 21", "200: action AXRaise 21",
                                    "200: set AXMain 21"}));
}

// There is no activation to wait for, so both passes run within the call and all four requests
// carry time 0.
TEST(WindowActivator, AFrontmostAppIsRaisedTwiceWithNothingScheduled) {
    ActivatorWorld w;
    w.activator->raise(finder, {w.info(11)}, ActivatorWorld::outcome("raise", finder));
    EXPECT_EQ(w.loop.pendingTimerCount(), 0u);
    EXPECT_EQ(w.effects(), (Effects{"0: action AXRaise 11", "0: set AXMain 11", "0: action AXRaise 11",
                                    "0: set AXMain 11"}));
}

// Activation goes through the workspace and needs no Accessibility request, which is why the
// editor still comes forward while the call record stays empty.
TEST(WindowActivator, StrictModeOnlyActivatesAndNeverMinimizes) {
    ActivatorWorld w;
    w.mode->choose(OperatingMode::strict);
    w.activator->raise(editor, {w.info(21), w.info(22)}, ActivatorWorld::outcome("activateOnly", editor));
    w.activator->minimize(editor, {w.info(21)}, ActivatorWorld::outcome("minimize", editor));
    w.loop.advance(1.0);
    EXPECT_EQ(w.frontmost(), editor);
    EXPECT_TRUE(w.ax->calls.empty()) << "no Accessibility request at all";
    EXPECT_FALSE(w.desk->window(21)->minimized);
}

// Both passes have nothing to raise, which leaves the frontmost request at 200 ms as the sole
// effect.
TEST(WindowActivator, AnEmptyListStillActivatesAndRunsTheFollowUps) {
    ActivatorWorld w(0.3);
    w.activator->raise(editor, {}, ActivatorWorld::outcome("raise", editor));
    w.loop.advance(1.0);
    EXPECT_EQ(w.frontmost(), editor);
    EXPECT_EQ(w.effects(), Effects{"200: set AXFrontmost app 20"});
}

// Window 22 is closed and opened again as a copy that Accessibility does not list, so info(22)
// still finds it on the desktop. It stands first in the list, so skipping it must not end the loop
// before 21.
TEST(WindowActivator, WindowsWithoutAnElementAreSkipped) {
    ActivatorWorld w;
    auto hidden = *w.desk->window(22);
    w.desk->closeWindow(22);
    hidden.inAccessibility = false;
    w.desk->openWindow(hidden);
    w.activator->minimize(editor, {w.info(22), w.info(21)}, ActivatorWorld::outcome("minimize", editor));
    EXPECT_TRUE(w.desk->window(21)->minimized);
    EXPECT_FALSE(w.desk->window(22)->minimized);
    EXPECT_EQ(w.effects(), Effects{"0: set AXMinimized 21"});
}

TEST(WindowActivator, ASecondClickIsNotUndoneByTheFirstClicksFollowUps) {
    // Click, then within 0.35 s click again to send the app back behind the finder.
    ActivatorWorld w;
    // The editor's follow-up would be due at 200 ms, but the click at 100 ms replaces it. The
    // finder's own check comes at 100 + 200 = 300 ms, and no request for window 21 appears after
    // the first pass.
    w.activator->raise(editor, {w.info(21)}, ActivatorWorld::outcome("raise", editor));
    w.loop.advance(0.1);
    w.activator->raise(finder, {w.info(11)}, ActivatorWorld::outcome("sendBack", editor));
    w.loop.advance(1.0);
    EXPECT_EQ(w.frontmost(), finder) << "the send-back stands";
    EXPECT_EQ(w.desk->onScreenWindowIDs().front(), 11u);
    EXPECT_EQ(w.effects(), (Effects{"0: action AXRaise 21", "0: set AXMain 21", "100: action AXRaise 11",
                                    "100: set AXMain 11", "300: action AXRaise 11", "300: set AXMain 11"}));

    // A minimize within the follow-ups of a raise of a slow app.
    ActivatorWorld m(0.1);
    // The minimize at 50 ms must also cancel the pending raise: a pass at 200 ms would put AXRaise
    // and AXMain for window 21 on the list after its AXMinimized.
    m.activator->raise(editor, {m.info(21)}, ActivatorWorld::outcome("raise", editor));
    m.loop.advance(0.05);
    m.activator->minimize(editor, {m.info(21)}, ActivatorWorld::outcome("minimize", editor));
    m.loop.advance(1.0);
    EXPECT_TRUE(m.desk->window(21)->minimized);
    EXPECT_EQ(m.effects(), (Effects{"0: action AXRaise 21", "0: set AXMain 21", "50: set AXMinimized 21"}));
}

// The grant goes at 100 ms, between the first pass and the check, so neither AXFrontmost nor a
// final pass is recorded. The editor comes forward at 300 ms through the activation asked for at
// the start.
TEST(WindowActivator, AGrantWithdrawnBetweenTheStepsTurnsThemIntoNothing) {
    ActivatorWorld w(0.3);
    w.activator->raise(editor, {w.info(21)}, ActivatorWorld::outcome("raise", editor));
    w.loop.advance(0.1);
    w.desk->setAccessibilityTrusted(false);
    w.loop.advance(1.0);
    EXPECT_EQ(w.effects(), (Effects{"0: action AXRaise 21", "0: set AXMain 21"}));
    EXPECT_EQ(w.frontmost(), editor) << "the app still came forward by itself";
}

TEST(WindowActivator, FollowUpsOfAGoneActivatorDoNothing) {
    ActivatorWorld w(0.3);
    w.activator->raise(editor, {w.info(21)}, ActivatorWorld::outcome("raise", editor));
    // Destroys the activator while its check is still scheduled; the loop then runs past 200 and
    // 350 ms, and a follow-up has to notice that its owner is gone rather than use it.
    w.activator.reset();
    w.loop.advance(1.0);
    EXPECT_EQ(w.effects(), (Effects{"0: action AXRaise 21", "0: set AXMain 21"}));
}

} // namespace WindowActivatorTestFile
