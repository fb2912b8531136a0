#include "Engine/Sensing/ChangeMonitor.h"

#include <gtest/gtest.h>

#include "Engine/Sensing/SnapshotPipeline.h"
#include "Engine/SensingWorld.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Screens.h"
#include "Platform/Workspace.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ChangeMonitorTestFile {

using namespace Platform;

namespace {

// A scripted desktop: the snapshot the maker answers and the signature the tick sees, with counters.
struct Fixture {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    NotificationCenter appCenter;
    NotificationCenter workspaceCenter;
    WindowSnapshot world;
    int64_t signature = 1;
    int looks = 0, signatures = 0, afterPolls = 0;
    std::vector<bool> handled; // screensChanged of every handler call
    std::vector<double> handledAt;
    ChangeMonitor monitor{loop,
                          clock,
                          appCenter,
                          workspaceCenter,
                          [this] {
                              ++looks;
                              return world;
                          },
                          [this](const WindowSnapshot&, bool screensChanged) {
                              handled.push_back(screensChanged);
                              handledAt.push_back(clock.uptime());
                          }};

    Fixture() {
        world.displays = {DisplayInfo{1, "Main", Rect{0, 0, 1440, 900}, true}};
        world.windows = {
            WindowInfo{10, 100, "Notes", "com.example.notes", "Today", Rect{10, 40, 600, 400}, 1}};
        monitor.quickSignature = [this] {
            ++signatures;
            return signature;
        };
        monitor.afterPoll = [this] { ++afterPolls; };
    }
    // Seconds since `origin` of every poll from now until `seconds` later.
    std::vector<double> pollTimes(double seconds, double origin) {
        std::vector<double> times;
        auto previous = monitor.afterPoll;
        monitor.afterPoll = [&] { times.push_back(std::round((clock.uptime() - origin) * 1000) / 1000); };
        loop.advance(seconds);
        monitor.afterPoll = previous;
        return times;
    }
};

} // namespace

TEST(ChangeMonitor, FirstPollRunsTheHandlerEvenUnforced) {
    Fixture f;
    f.monitor.poll(false, false);
    EXPECT_EQ(f.handled, std::vector<bool>{false});
    f.monitor.poll(false, false); // same signature, last look fresh: skipped
    EXPECT_EQ(f.looks, 1);
    EXPECT_EQ(f.afterPolls, 2);
}

TEST(ChangeMonitor, TicksEverySecondWhileActiveAndEveryThreeWhenIdle) {
    Fixture f;
    const double t0 = f.clock.uptime();
    f.monitor.start();
    EXPECT_EQ(f.loop.pendingTimerCount(), 1u);
    EXPECT_EQ(f.pollTimes(3.5, t0), (std::vector<double>{1, 2, 3}));
    f.loop.advance(26.0); // the re-arm at 30 s is the first one 30 s after the last activity
    EXPECT_EQ(f.pollTimes(7.0, t0), (std::vector<double>{30, 33, 36}));
    EXPECT_DOUBLE_EQ(f.monitor.currentInterval(), 3.0);
    // A workspace notification re-arms at 1 s at once instead of waiting for the pending 3 s timer.
    f.loop.advance(0.5); // 37 s
    f.workspaceCenter.post(Workspace::didActivateApplication);
    EXPECT_DOUBLE_EQ(f.monitor.currentInterval(), 1.0);
    EXPECT_EQ(f.loop.pendingTimerCount(), 1u);
    EXPECT_EQ(f.pollTimes(2.2, t0), (std::vector<double>{38, 39}));
}

TEST(ChangeMonitor, QuietIsToldOnceHalfAMinuteAfterTheLastActivityOrChange) {
    Fixture f;
    std::vector<double> quietAt;
    const double t0 = f.clock.uptime();
    f.monitor.onQuiet = [&] { quietAt.push_back(std::round(f.clock.uptime() - t0)); };
    f.monitor.start();
    f.loop.advance(29.5); // the first look, at 1 s, reached the handler
    EXPECT_TRUE(quietAt.empty());
    f.loop.advance(60.0); // 89.5 s: the first idle tick 30 s after that look, then nothing more
    EXPECT_EQ(quietAt, std::vector<double>{33});
    // Windows that change, with no app event: the bars changed, so a burst began.
    f.world.windows[0].frame.x += 50;
    f.signature = 2;
    f.loop.advance(1.0); // the tick at 90 s reached the handler
    ASSERT_EQ(f.handled.size(), 2u);
    f.loop.advance(28.0);
    EXPECT_EQ(quietAt.size(), 1u);
    f.loop.advance(3.0); // 120 s
    EXPECT_EQ(quietAt, (std::vector<double>{33, 120}));
    // Activity counts as well: at 121.5 s, told at the tick 30 s later (151.5 s).
    f.workspaceCenter.post(Workspace::didActivateApplication);
    f.loop.advance(29.0);
    EXPECT_EQ(quietAt.size(), 2u);
    f.loop.advance(31.0);
    EXPECT_EQ(quietAt, (std::vector<double>{33, 120, 152}));
}

TEST(ChangeMonitor, WorkOutsideALookIsToldQuietAgainWithoutWakingThePolls) {
    Fixture f;
    std::vector<double> quietAt;
    const double t0 = f.clock.uptime();
    f.monitor.onQuiet = [&] { quietAt.push_back(f.clock.uptime() - t0); };
    f.monitor.start();
    f.loop.advance(89.5);
    ASSERT_EQ(quietAt.size(), 1u);
    const auto handled = f.handled.size();
    f.monitor.noteWork(); // a folder read, say, at 89.5 s
    EXPECT_EQ(f.monitor.currentInterval(), ChangeMonitor::idleInterval);
    f.loop.advance(29.9);
    EXPECT_EQ(quietAt.size(), 1u);
    f.loop.advance(3.6); // the next idle tick after 119.5 s
    ASSERT_EQ(quietAt.size(), 2u);
    EXPECT_GE(quietAt[1], 119.5);
    EXPECT_LE(quietAt[1], 123.0);
    EXPECT_EQ(f.handled.size(), handled) << "no look of its own";
}

TEST(ChangeMonitor, OwnTicksAreNoActivity) {
    Fixture f;
    f.monitor.start();
    f.loop.advance(29.5);
    f.world.windows[0].frame.x += 50; // looks and handler calls do not count as activity
    f.signature = 2;
    f.loop.advance(1.0);
    ASSERT_EQ(f.handled.size(), 2u);
    f.loop.advance(1.0);
    EXPECT_DOUBLE_EQ(f.monitor.currentInterval(), 3.0);
}

TEST(ChangeMonitor, UnchangedSignatureSkipsLooksForLessThanTenSeconds) {
    Fixture f;
    f.monitor.start();
    f.loop.advance(1.0); // first tick: full look (no signature yet)
    ASSERT_EQ(f.looks, 1);
    f.loop.advance(8.0); // ticks at 2..9 s: 1 to 8 s after the look, skipped
    EXPECT_EQ(f.looks, 1);
    EXPECT_EQ(f.signatures, 9);
    f.loop.advance(1.0); // 9 s after: still skipped
    EXPECT_EQ(f.looks, 1);
    f.loop.advance(1.0); // 10 s after the last full look: full look anyway
    EXPECT_EQ(f.looks, 2);
    EXPECT_EQ(f.handled.size(), 1u); // nothing relevant changed
    f.signature = 2;
    f.loop.advance(1.0);
    EXPECT_EQ(f.looks, 3);
}

TEST(ChangeMonitor, EveryFullLookIsHandedBackAfterTheHandlerAndNoSkippedOne) {
    Fixture f;
    std::vector<WindowSnapshot> back;
    size_t handledBeforeBack = 0;
    f.monitor.lookDone = [&](WindowSnapshot&& done) {
        handledBeforeBack = f.handled.size();
        back.push_back(std::move(done));
    };
    f.monitor.start();
    f.loop.advance(1.0); // first tick: a full look, handled
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(handledBeforeBack, 1u) << "handed back after the handler saw it";
    EXPECT_EQ(back[0], f.world);
    f.loop.advance(2.0); // skipped ticks: no look to hand back
    EXPECT_EQ(back.size(), 1u);
    f.monitor.refresh(); // a full look whose handler does not run: handed back all the same
    EXPECT_EQ(f.looks, 2);
    EXPECT_EQ(f.handled.size(), 1u);
    EXPECT_EQ(back.size(), 2u);
}

TEST(ChangeMonitor, IrrelevantChangesNeverReachTheHandler) {
    Fixture f;
    f.monitor.start();
    f.loop.advance(1.0);
    ASSERT_EQ(f.handled.size(), 1u);
    // A new title, owner name and front-to-back order, skipped windows and Dock method: all irrelevant.
    f.world.windows[0].title = "Tomorrow";
    f.world.windows[0].ownerName = "Renamed";
    f.world.windows.push_back(WindowInfo{5, 100, "Notes", {}, {}, Rect{0, 0, 100, 100}, 1});
    f.signature = 2;
    f.loop.advance(1.0);
    ASSERT_EQ(f.handled.size(), 2u); // the new window is relevant
    std::swap(f.world.windows[0], f.world.windows[1]);
    f.world.skippedWindows.push_back(SkippedWindow{99, 1, "x", {}, Rect{}, "test"});
    f.world.dockDetection = DockDetectionMethod::foundByReservedSpace;
    f.world.windows[1].title = "Yet another";
    f.signature = 3;
    f.loop.advance(30.0);
    EXPECT_EQ(f.handled.size(), 2u);
    EXPECT_GT(f.looks, 4);
}

TEST(ChangeMonitor, ForcedPollRunsTheHandlerAndForgetsTheSignature) {
    Fixture f;
    f.monitor.start();
    f.loop.advance(1.0);
    f.monitor.poll(true, false);
    EXPECT_EQ(f.handled.size(), 2u);
    EXPECT_FALSE(f.monitor.lastSignature.has_value());
    const int looks = f.looks;
    f.loop.advance(1.0); // the tick after a forced poll is a full look whatever the signature
    EXPECT_EQ(f.looks, looks + 1);
    EXPECT_EQ(f.handled.size(), 2u); // and runs the handler only on change
}

TEST(ChangeMonitor, ALookWithNothingToCompareKeepsTheSignatureOfWhatItSaw) {
    Fixture f;
    int lookSignatures = 0;
    f.monitor.lookSignature = [&]() -> std::optional<int64_t> {
        ++lookSignatures;
        return f.signature;
    };
    f.monitor.start();
    f.loop.advance(1.0); // the first look: nothing to compare
    EXPECT_EQ(f.looks, 1);
    EXPECT_EQ(f.signatures, 0);
    EXPECT_EQ(f.monitor.lastSignature, std::optional<int64_t>(1));
    f.loop.advance(1.0); // the tick compares and skips the look
    EXPECT_EQ(f.looks, 1);
    EXPECT_EQ(f.signatures, 1);

    // Each app event refreshes: a look, and the signature of what it saw, with no quick one before.
    for (int i = 0; i < 3; ++i) {
        f.signature = 10 + i;
        f.workspaceCenter.post(Workspace::didActivateApplication);
    }
    EXPECT_EQ(f.looks, 4);
    EXPECT_EQ(f.signatures, 1);
    EXPECT_EQ(lookSignatures, 4);
    f.loop.advance(1.0); // the desktop is as the last look saw it: skipped
    EXPECT_EQ(f.looks, 4);
    f.signature = 20;
    f.loop.advance(1.0);
    EXPECT_EQ(f.looks, 5);

    // A look whose list could not be read keeps no signature: the next tick looks again.
    f.monitor.lookSignature = [] { return std::optional<int64_t>(); };
    f.monitor.refresh();
    EXPECT_EQ(f.looks, 6);
    EXPECT_FALSE(f.monitor.lastSignature);
    f.loop.advance(1.0);
    EXPECT_EQ(f.looks, 7);
}

TEST(ChangeMonitor, AppNotificationsLookAtOnce) {
    Fixture f;
    f.monitor.start();
    f.loop.advance(1.0);
    for (const char* name : {Workspace::didLaunchApplication, Workspace::didTerminateApplication,
                             Workspace::didActivateApplication}) {
        const int looks = f.looks;
        f.workspaceCenter.post(name);
        EXPECT_EQ(f.looks, looks + 1) << name;
    }
    EXPECT_EQ(f.handled.size(), 1u);
    f.world.windows.clear();
    f.workspaceCenter.post(Workspace::didTerminateApplication);
    EXPECT_EQ(f.handled.size(), 2u);
}

TEST(ChangeMonitor, SpaceChangeGivesTwoForcedLooksHalfASecondApart) {
    Fixture f;
    f.monitor.start();
    f.loop.advance(0.3);
    const double t0 = f.clock.uptime();
    f.workspaceCenter.post(Workspace::activeSpaceDidChange);
    f.loop.advance(0.6);
    ASSERT_EQ(f.handled, (std::vector<bool>{false, false}));
    EXPECT_NEAR(f.handledAt[0] - t0, 0.0, 1e-9);
    EXPECT_NEAR(f.handledAt[1] - t0, 0.5, 1e-9);
}

TEST(ChangeMonitor, NoSecondSpaceLookAfterStop) {
    Fixture f;
    f.monitor.start();
    f.workspaceCenter.post(Workspace::activeSpaceDidChange);
    f.monitor.stop();
    f.loop.advance(5.0);
    EXPECT_EQ(f.handled.size(), 1u);
    EXPECT_EQ(f.loop.pendingTimerCount(), 0u);
}

TEST(ChangeMonitor, NoSecondSpaceLookAfterTheMonitorIsGone) {
    Fixture f;
    int handled = 0;
    {
        ChangeMonitor m(
            f.loop, f.clock, f.appCenter, f.workspaceCenter, [] { return WindowSnapshot{}; },
            [&](const WindowSnapshot&, bool) { ++handled; });
        m.start();
        f.workspaceCenter.post(Workspace::activeSpaceDidChange);
    }
    f.loop.advance(5.0);
    EXPECT_EQ(handled, 1);
}

TEST(ChangeMonitor, ScreenChangeRunsTheHandlerWithScreensChanged) {
    Fixture f;
    f.monitor.start();
    f.loop.advance(1.0);
    f.appCenter.post(Screens::didChangeScreenParameters);
    EXPECT_EQ(f.handled, (std::vector<bool>{false, true}));
    // A display change found by an ordinary tick is passed on without the flag.
    f.world.displays.push_back(DisplayInfo{2, "Side", Rect{1440, 0, 1000, 800}, false});
    f.signature = 9;
    f.loop.advance(1.0);
    EXPECT_EQ(f.handled, (std::vector<bool>{false, true, false}));
}

TEST(ChangeMonitor, DisplayNameAndDockMarkAreRelevant) {
    Fixture f;
    f.monitor.poll(false, false);
    f.world.displays[0].name = "Built-in";
    f.monitor.refresh();
    f.world.displays[0].isDockDisplay = false;
    f.monitor.refresh();
    f.monitor.refresh();
    EXPECT_EQ(f.handled.size(), 3u);
}

TEST(ChangeMonitor, MinimizedWindowsCountByIdOwnerAndDisplayOnly) {
    Fixture f;
    f.world.minimizedWindows = {MinimizedWindowInfo{20, 100, "Notes", {}, "Draft", Rect{0, 0, 10, 10}, 1, 3}};
    f.monitor.poll(false, false);
    f.world.minimizedWindows[0].frame.reset();
    f.world.minimizedWindows[0].minimizedOrder = 9;
    f.world.minimizedWindows[0].title = "Other";
    f.monitor.refresh();
    EXPECT_EQ(f.handled.size(), 1u);
    f.world.minimizedWindows[0].displayID = 2;
    f.monitor.refresh();
    EXPECT_EQ(f.handled.size(), 2u);
}

TEST(ChangeMonitor, WithoutASignatureEveryTickIsAFullLook) {
    Fixture f;
    f.monitor.quickSignature = nullptr;
    f.monitor.start();
    f.loop.advance(5.0);
    EXPECT_EQ(f.looks, 5);
}

TEST(ChangeMonitor, StartTwiceKeepsOneTimerAndOneObserverEach) {
    Fixture f;
    f.monitor.start();
    f.monitor.start();
    EXPECT_EQ(f.loop.pendingTimerCount(), 1u);
    EXPECT_EQ(f.workspaceCenter.observerCount(Workspace::activeSpaceDidChange), 1u);
    EXPECT_EQ(f.appCenter.observerCount(Screens::didChangeScreenParameters), 1u);
    f.monitor.stop();
    f.monitor.stop();
    EXPECT_FALSE(f.monitor.isStarted());
    EXPECT_EQ(f.loop.pendingTimerCount(), 0u);
    EXPECT_EQ(f.workspaceCenter.observerCount(Workspace::didLaunchApplication), 0u);
    f.workspaceCenter.post(Workspace::didLaunchApplication);
    EXPECT_EQ(f.looks, 0);
}

TEST(ChangeMonitor, WakeRefreshesOnlyWhenItReArmedAnIdleTimer) {
    Fixture f;
    f.monitor.start();
    f.loop.advance(1.0);
    const int looks = f.looks;
    f.monitor.wake(); // active already: nothing
    EXPECT_EQ(f.looks, looks);
    f.loop.advance(31.0);
    ASSERT_DOUBLE_EQ(f.monitor.currentInterval(), 3.0);
    const int idleLooks = f.looks;
    f.monitor.wake();
    EXPECT_EQ(f.looks, idleLooks + 1);
    EXPECT_DOUBLE_EQ(f.monitor.currentInterval(), 1.0);
}

TEST(ChangeMonitor, NoteActivityWhileStoppedArmsNothing) {
    Fixture f;
    EXPECT_FALSE(f.monitor.noteActivity());
    EXPECT_EQ(f.loop.pendingTimerCount(), 0u);
}

TEST(ChangeMonitor, RestartComparesWithTheLookBeforeTheStop) {
    Fixture f;
    f.monitor.start();
    f.loop.advance(1.0);
    f.monitor.stop();
    f.monitor.start();
    f.monitor.refresh();
    EXPECT_EQ(f.handled.size(), 1u);
}

// On the simulated desktop, with the window enumerator's signature.
namespace {

struct DeskFixture : SensingWorld::Desk {
    WindowEnumerator enumerator{desk->windowServer(), desk->screens(), desk->workspace(), dockDefaults};
    std::vector<double> handledAt;
    ChangeMonitor monitor{loop,
                          clock,
                          desk->screens().notificationCenter(),
                          desk->workspace().notificationCenter(),
                          SnapshotPipeline::compose(enumerator, clock, {}),
                          [this](const WindowSnapshot&, bool) { handledAt.push_back(clock.uptime()); }};
    DeskFixture() {
        monitor.quickSignature = [this] { return enumerator.quickSignature(); };
    }
};

} // namespace

TEST(ChangeMonitor, SubPointMoveReachesTheHandlerWithinTenSeconds) {
    DeskFixture f;
    const uint32_t id = f.desk->openWindow(
        SensingWorld::window(0, SensingWorld::notes, {100.2, 100, 400, 300}, SensingWorld::mainDesk1));
    f.loop.runPending();
    f.monitor.start();
    f.monitor.poll(true, true);
    f.loop.advance(1.5); // the tick at 1 s took a full look and kept its signature
    const double movedAt = f.clock.uptime();
    f.desk->moveWindow(id, {100.7, 100, 400, 300});
    f.handledAt.clear();
    f.loop.advance(9.3);
    EXPECT_TRUE(f.handledAt.empty()) << "the signature hides the move until 10 s after the last full look";
    f.loop.advance(0.3);
    ASSERT_EQ(f.handledAt.size(), 1u);
    EXPECT_LE(f.handledAt[0] - movedAt, 10.0);
}

TEST(ChangeMonitor, TitleChangeNeverReachesTheHandler) {
    DeskFixture f;
    const uint32_t id = f.desk->openWindow(
        SensingWorld::window(0, SensingWorld::notes, {100, 100, 400, 300}, SensingWorld::mainDesk1, "One"));
    f.loop.runPending();
    f.monitor.start();
    f.monitor.poll(true, true);
    f.handledAt.clear();
    for (int i = 0; i < 5; ++i) {
        f.desk->setWindowTitle(id, "Title " + std::to_string(i));
        f.loop.advance(7.0);
    }
    EXPECT_TRUE(f.handledAt.empty());
}

TEST(ChangeMonitor, SpaceSwitchOnTheDesktopGivesTwoLooks) {
    DeskFixture f;
    f.desk->openWindow(
        SensingWorld::window(0, SensingWorld::mail, {100, 100, 400, 300}, SensingWorld::mainDesk2));
    f.loop.runPending();
    f.monitor.start();
    f.monitor.poll(true, true);
    f.handledAt.clear();
    const double t0 = f.clock.uptime();
    f.desk->switchSpace(SensingWorld::mainDisplay, SensingWorld::mainDesk2);
    f.loop.advance(0.6);
    ASSERT_EQ(f.handledAt.size(), 2u);
    EXPECT_NEAR(f.handledAt[1] - f.handledAt[0], 0.5, 1e-9);
    EXPECT_LT(f.handledAt[0] - t0, 0.1);
}

TEST(ChangeMonitor, HandlerMayReleaseTheMonitor) {
    Fixture f;
    int calls = 0;
    std::unique_ptr<ChangeMonitor> owned;
    owned = std::make_unique<ChangeMonitor>(
        f.loop, f.clock, f.appCenter, f.workspaceCenter, [] { return WindowSnapshot{}; },
        [&](const WindowSnapshot&, bool) {
            ++calls;
            owned.reset();
        });
    owned->afterPoll = [&] { ++calls; };
    owned->start();
    f.loop.advance(1.0); // the first tick's handler releases it
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.loop.pendingTimerCount(), 0u);
    f.loop.advance(5.0);
    EXPECT_EQ(calls, 1);
}

TEST(ChangeMonitor, HandlerThatStopsTheMonitorEndsTheTimerChain) {
    Fixture f;
    std::unique_ptr<ChangeMonitor> m;
    int calls = 0;
    m = std::make_unique<ChangeMonitor>(
        f.loop, f.clock, f.appCenter, f.workspaceCenter, [] { return WindowSnapshot{}; },
        [&](const WindowSnapshot&, bool) {
            ++calls;
            m->stop();
        });
    m->start();
    f.loop.advance(1.0);
    EXPECT_FALSE(m->isStarted());
    EXPECT_EQ(f.loop.pendingTimerCount(), 0u);
    f.loop.advance(10.0);
    EXPECT_EQ(calls, 1);
}

} // namespace ChangeMonitorTestFile
