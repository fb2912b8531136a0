#include <gtest/gtest.h>

#include <vector>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Doubles/VirtualClock.h"
#include "Platform/Sim/SimDesktop.h"
#include "UI/Bar/Hiding/BarHidingWorld.h"
#include "UI/Bar/Hiding/PointerWatcher.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PointerWatcherTestFile {

TEST(PointerWatcher, ReportsEachNewPlaceOnceAndNothingOnceStopped) {
    struct Row {
        const char* name;
        bool globalMonitors;
    };
    const Row rows[] = {
        {"from the system's event monitors", true},
        {"by reading the pointer where the system has no monitors", false},
    };
    for (const auto& r : rows) {
        Platform::VirtualClock clock;
        Platform::ManualRunLoop loop{clock};
        Platform::Sim::SimDesktop desk(loop, clock, BarHidingWorld::world());
        desk.pointer().setGlobalMonitorAvailable(r.globalMonitors);
        const std::size_t idleTimers = loop.pendingTimerCount();
        std::vector<Point> seen;
        PointerWatcher watcher(desk.pointer(), loop, [&](Point p) { seen.push_back(p); });
        watcher.start();
        // Over other apps' windows: only a global monitor or a read of the pointer sees these moves.
        desk.movePointer({2400, 700});
        loop.advance(0.6);
        desk.movePointer({2400, 700});
        loop.advance(0.6);
        desk.movePointer({2500, 650});
        loop.advance(0.6);
        EXPECT_EQ(seen, (std::vector<Point>{{2400, 700}, {2500, 650}})) << r.name;

        watcher.stop();
        EXPECT_EQ(loop.pendingTimerCount(), idleTimers) << r.name << ": stopped, nothing may poll";
        desk.movePointer({100, 100});
        loop.advance(2.0);
        EXPECT_EQ(seen.size(), 2u) << r.name;
    }
}

} // namespace PointerWatcherTestFile
