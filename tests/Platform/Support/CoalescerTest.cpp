/*
 * Drives a coalescer on a run loop whose time moves only when a test moves it, so delays are
 * checked exactly and without sleeping. A request arms a run on the loop, and the action is called
 * only once the test runs pending work or advances the clock. Every test counts those calls in a
 * local that the action captures by reference, so the counter is declared before the coalescer and
 * outlives it.
 */
#include "Platform/Support/Coalescer.h"

#include "Platform/Doubles/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <memory>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace CoalescerTestFile {

using namespace Platform;

TEST(Coalescer, ManyRequestsInOneTurnGiveOneCallOnTheNextTurn) {
    VirtualClock clock;
    ManualRunLoop loop(clock);
    int calls = 0;
    Coalescer coalescer(loop, 0, [&] { ++calls; });
    for (int i = 0; i < 5; ++i)
        coalescer.request();
    EXPECT_EQ(calls, 0); // never inside the requesting turn
    loop.runPending();
    EXPECT_EQ(calls, 1);
    coalescer.request();
    loop.runPending();
    EXPECT_EQ(calls, 2);
}

TEST(Coalescer, RequestsWithinTheIntervalGiveOneCallAtItsEnd) {
    VirtualClock clock;
    ManualRunLoop loop(clock);
    int calls = 0;
    Coalescer coalescer(loop, 0.3, [&] { ++calls; });
    coalescer.request();
    loop.advance(0.2);
    coalescer.request(); // joins the armed run rather than pushing it back
    // The clock now stands at 0.29, just short of the 0.3 set by the first request. The next step
    // takes it to 0.31 and fires the run; had the second request restarted the interval, it would
    // be due only at 0.5.
    loop.advance(0.09);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(coalescer.isPending());
    loop.advance(0.02);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(coalescer.isPending());
    loop.advance(5.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST(Coalescer, ARequestFromTheActionArmsTheNextRun) {
    VirtualClock clock;
    ManualRunLoop loop(clock);
    int calls = 0;
    std::unique_ptr<Coalescer> coalescer;
    // The action captures the pointer itself by reference, so it sees the coalescer assigned here,
    // after the lambda was made.
    coalescer = std::make_unique<Coalescer>(loop, 0, [&] {
        if (++calls < 3) coalescer->request();
    });
    coalescer->request();
    // One call drains the whole chain: runs one and two each arm another, and the third finds 3 <
    // 3 false and stops.
    loop.runPending();
    EXPECT_EQ(calls, 3);
}

TEST(Coalescer, CancelAndDestructionDropTheArmedRun) {
    VirtualClock clock;
    ManualRunLoop loop(clock);
    int calls = 0;
    for (const double delay : {0.0, 0.5}) {
        Coalescer kept(loop, delay, [&] { ++calls; });
        kept.request();
        kept.cancel();
        EXPECT_FALSE(kept.isPending());
        {
            Coalescer gone(loop, delay, [&] { ++calls; });
            gone.request();
        }
        // One second outlasts both delays, so a run that survived the cancel or the destructor
        // would show up in the count.
        loop.advance(1.0);
        EXPECT_EQ(calls, 0) << "delay " << delay;
        kept.request(); // a cancel leaves it usable
        loop.advance(1.0);
        EXPECT_EQ(calls, 1) << "delay " << delay;
        calls = 0;
    }
}

} // namespace CoalescerTestFile
