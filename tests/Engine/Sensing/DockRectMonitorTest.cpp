/*
 * Drives a DockRectMonitor on a virtual clock and checks when it reads the Dock's list frame and
 * what it hands to `onChange`. In most tests the rig's lambdas feed the monitor from plain fields,
 * so a test changes a field, triggers a look and advances the loop. A new placement is published
 * only after a second read, 0.4 s later, agrees with the first. Holding the loop's background work
 * keeps a read in flight, which is how stopping and merging are tested. The last test uses live
 * sources on a simulated desktop instead.
 */
#include "Engine/Sensing/DockRectMonitor.h"

#include <gtest/gtest.h>

#include "Engine/SimLook.h"
#include "Platform/Doubles/ManualRunLoop.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DockRectMonitorTestFile {

using Platform::ManualRunLoop;
using Platform::VirtualClock;

namespace {

// A Dock whose list frame the test sets, read through the monitor's sources (window-server space).
struct DockRectRig {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    Platform::NotificationCenter center;
    std::optional<int32_t> pid = 50;
    std::optional<Rect> rawFrame = Rect{400, 1016, 600, 64}; // y down on a 1080 pt high screen
    bool magnification = false;
    Point pointer{0, 500};
    std::string orientation = "bottom";
    int reads = 0;
    int teardowns = 0;
    std::vector<std::optional<DockPlacement>> published;
    // Declared last so that it is destroyed first: its sources capture this rig and its trigger
    // points at `center`, and both must outlive it.
    std::unique_ptr<DockRectMonitor> monitor;

    DockRectRig() {
        DockRectMonitor::Sources s;
        s.dockPID = [this] { return pid; };
        s.mayRead = [] { return true; };
        s.primaryScreenHeight = []() -> std::optional<double> { return 1080.0; };
        s.pointer = [this] { return pointer; };
        s.magnificationOn = [this] { return magnification; };
        s.orientation = [this] { return orientation; };
        s.readListFrame = [this](int32_t) {
            ++reads;
            return rawFrame;
        };
        s.teardown = [this] { ++teardowns; };
        s.triggers = {{&center, "moved"}};
        monitor = std::make_unique<DockRectMonitor>(
            loop, loop.queue(DockRectMonitor::queueName), [] { return true; }, std::move(s));
        monitor->onChange = [this](const std::optional<DockPlacement>& p) { published.push_back(p); };
    }
};

// The default raw frame turned to y up: 1080 - 1016 - 64 = 0, so the Dock rests on the bottom
// edge.
const DockPlacement bottomDock{{400, 0, 600, 64}, BarEdge::bottom};

} // namespace

TEST(DockRectMonitor, PublishesOnceTwoReadsAgree) {
    DockRectRig r;
    r.monitor->start();
    r.loop.advance(0);
    EXPECT_EQ(r.reads, 1);
    EXPECT_TRUE(r.published.empty());
    // Stops 0.01 s short of the confirming read, which pins the delay at 0.4 s.
    r.loop.advance(0.39);
    EXPECT_EQ(r.reads, 1);
    r.loop.advance(0.01);
    EXPECT_EQ(r.reads, 2);
    ASSERT_EQ(r.published.size(), 1u);
    EXPECT_EQ(r.published[0], bottomDock);
    // Settled: nothing more until the 30 s timer.
    r.loop.advance(29);
    EXPECT_EQ(r.reads, 2);
    // The timer's read matches the published placement, so it needs no confirming read and
    // publishes nothing.
    r.loop.advance(1.5);
    EXPECT_EQ(r.reads, 3);
    EXPECT_EQ(r.published.size(), 1u);
}

TEST(DockRectMonitor, ChangeNeedsConfirmationAndCarriesTheOrientation) {
    DockRectRig r;
    r.monitor->start();
    r.loop.advance(0.5);
    ASSERT_EQ(r.published.size(), 1u);
    r.orientation = "left";
    // Flipping leaves this frame's y as it was: 1080 - 300 - 480 = 300.
    r.rawFrame = Rect{0, 300, 64, 480};
    r.center.post("moved");
    // A changed frame is still unconfirmed here; the next 0.4 s leaves room for the second read.
    r.loop.advance(0.3);
    EXPECT_EQ(r.published.size(), 1u);
    r.loop.advance(0.4);
    ASSERT_EQ(r.published.size(), 2u);
    EXPECT_EQ(r.published[1], (DockPlacement{{0, 300, 64, 480}, BarEdge::left}));
    // The Dock quits: its absence is confirmed and published too.
    r.pid.reset();
    r.center.post("moved");
    r.loop.advance(0.3);
    r.loop.advance(0.4);
    ASSERT_EQ(r.published.size(), 3u);
    EXPECT_EQ(r.published[2], std::nullopt);
}

TEST(DockRectMonitor, WaitsWhileThePointerIsOnAMagnifyingDock) {
    DockRectRig r;
    r.monitor->start();
    r.loop.advance(0.5);
    ASSERT_EQ(r.published.size(), 1u);
    r.magnification = true;
    r.pointer = Point{700, 70}; // 6 pt above the Dock's top
    r.rawFrame = Rect{350, 990, 700, 90};
    r.center.post("moved");
    r.loop.advance(0.3);
    const int reads = r.reads;
    r.loop.advance(1.0);
    EXPECT_EQ(r.reads, reads + 1) << "looks again every second";
    // By now several reads have agreed on the enlarged frame, yet agreement alone does not publish
    // it while the pointer stays on the Dock.
    r.loop.advance(1.0);
    EXPECT_EQ(r.published.size(), 1u);
    r.pointer = Point{700, 500};
    r.rawFrame = Rect{400, 1016, 600, 64};
    r.loop.advance(1.0);
    EXPECT_EQ(r.published.size(), 1u) << "the Dock shrank back: unchanged";
}

TEST(DockRectMonitor, StopDropsAReadInFlightAndForgetsThePlacement) {
    DockRectRig r;
    r.monitor->start();
    r.loop.advance(0.5);
    ASSERT_EQ(r.published.size(), 1u);
    // Keeps the next read queued, so that stop() meets it in flight.
    r.loop.holdBackground(true);
    r.monitor->scheduleLook(0);
    r.loop.advance(0);
    EXPECT_TRUE(r.monitor->isReadInFlight());
    // Withdraws the published placement at once, without the loop having to advance.
    r.monitor->stop();
    ASSERT_EQ(r.published.size(), 2u);
    EXPECT_EQ(r.published[1], std::nullopt);
    r.loop.holdBackground(false);
    // The held read finishes only now, and the main loop then gets its chance to deliver the
    // result.
    r.loop.runBackground();
    r.loop.runPending();
    EXPECT_EQ(r.published.size(), 2u) << "the late read is dropped";
    EXPECT_EQ(r.teardowns, 1);
    EXPECT_EQ(r.loop.pendingTimerCount(), 0u) << "a stopped monitor leaves no timer";
    r.center.post("moved");
    r.loop.advance(1);
    EXPECT_EQ(r.published.size(), 2u);

    // Started again, it confirms the rectangle afresh.
    const int reads = r.reads;
    r.monitor->start();
    r.loop.advance(0);
    EXPECT_EQ(r.published.size(), 2u);
    r.loop.advance(0.4);
    EXPECT_EQ(r.reads, reads + 2);
    EXPECT_EQ(r.published.back(), bottomDock);
}

TEST(DockRectMonitor, LooksDuringAReadMergeIntoOneFollowUp) {
    DockRectRig r;
    r.monitor->start();
    r.loop.advance(0.5);
    r.loop.holdBackground(true);
    r.monitor->scheduleLook(0);
    r.loop.advance(0);
    // Neither call starts a read while one is in flight; together they leave a single look for
    // afterwards.
    r.monitor->look();
    r.monitor->look();
    r.loop.holdBackground(false);
    r.loop.runBackground();
    r.loop.runPending();
    // Counted after the held read has finished, so only the follow-up adds to it.
    const int reads = r.reads;
    r.loop.advance(0.3);
    EXPECT_EQ(r.reads, reads + 1);
    // The follow-up agreed with the published placement, so no confirming read comes after it.
    r.loop.advance(5);
    EXPECT_EQ(r.reads, reads + 1);
}

TEST(DockRectMonitor, ReadsTheSimulatedDock) {
    using namespace SimLook;
    VirtualClock clock;
    ManualRunLoop loop{clock};
    SimWorld world = twoDisplays();
    world.dock.present = true;
    world.dock.pid = 50;
    world.dock.display = 1;
    // At 64 pt each the items span 320 pt, which puts the left edge at (1920 - 320) / 2 = 800.
    world.dock.items.resize(5);
    for (uint64_t i = 0; i < 5; ++i)
        world.dock.items[i].uid = i + 1;
    SimDesktop desk{loop, clock, world};
    DeskMode mode(desk);
    auto monitor = DockRectMonitor::live(
        loop, desk.workspace(), desk.accessibility(), desk.screens(),
        [&desk] { return desk.foreignDefaults("com.apple.dock"); },
        [] {
            return Point{0, 500};
        },
        [] { return true; }, mode.normal());
    std::vector<std::optional<DockPlacement>> published;
    monitor->onChange = [&](const auto& p) { published.push_back(p); };
    monitor->start();
    loop.advance(0.5);
    ASSERT_EQ(published.size(), 1u);
    ASSERT_TRUE(published[0]);
    // Five items of 64 pt, centred on the bottom of the 1920 × 1080 main display (y up).
    EXPECT_EQ(published[0]->rect, (Rect{800, 0, 320, 64}));
    EXPECT_EQ(published[0]->edge, BarEdge::bottom);
    monitor->stop();
    // Runs what is due on the loop after the stop while the desktop is still alive.
    loop.advance(0);
}

} // namespace DockRectMonitorTestFile
