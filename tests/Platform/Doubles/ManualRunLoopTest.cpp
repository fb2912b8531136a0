/*
 * Drives a hand-turned run loop and the virtual clock it is built on. Each test schedules work
 * first, then turns the loop with advance, runPending or runBackground, and reads what the
 * callbacks recorded in local variables.
 */
#include "Platform/Doubles/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ManualRunLoopTestFile {

using namespace Platform;

TEST(ManualRunLoop, TimersFireInDueOrderAndMoveTheClock) {
    VirtualClock clock;
    ManualRunLoop loop(clock);
    const double start = clock.uptime();
    std::vector<std::pair<std::string, double>> fired;
    auto note = [&](const char* name) {
        return [&, name] { fired.emplace_back(name, clock.uptime() - start); };
    };
    loop.postAfter(2.0, note("b"));
    loop.postAfter(1.0, note("a"));
    // The repeating timer fires at 1.5 and again at 3.0. The second tick falls exactly on the end
    // of advance(3.0), so work due at the end time still runs.
    loop.timer(1.5, 0.2, true, note("tick"));
    loop.postAfter(2.0, note("c")); // same due time as "b": scheduling order decides

    loop.advance(3.0);
    const std::vector<std::pair<std::string, double>> want = {
        {"a", 1.0}, {"tick", 1.5}, {"b", 2.0}, {"c", 2.0}, {"tick", 3.0}};
    EXPECT_EQ(fired, want);
    EXPECT_DOUBLE_EQ(clock.uptime() - start, 3.0);
}

TEST(ManualRunLoop, CancelledPostsAndTimersNeverFire) {
    VirtualClock clock;
    ManualRunLoop loop(clock);
    int delayed = 0, ticks = 0;
    auto post = loop.postAfter(1.0, [&] { ++delayed; });
    // Declared before it is assigned, because the callback captures the handle by reference and
    // cancels through it. The ticks come at 0.5 and 1.0; without the cancel, the remaining time up
    // to 5.0 would bring more.
    Cancellable timer;
    timer = loop.timer(0.5, 0, true, [&] {
        if (++ticks == 2) timer.cancel(); // a timer may stop itself from its own tick
    });
    post.cancel();
    loop.advance(5.0);
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST(ManualRunLoop, PostsRunOnNextTurnAndBackgroundWorkHandsBack) {
    VirtualClock clock;
    ManualRunLoop loop(clock);
    std::vector<std::string> order;
    loop.holdBackground(true);
    loop.queue("com.tavrelin.app.badges").async([&] {
        EXPECT_FALSE(loop.isMainThread());
        order.push_back("background");
        loop.post([&] {
            EXPECT_TRUE(loop.isMainThread());
            order.push_back("handed back");
        });
    });
    loop.post([&] { order.push_back("posted"); });
    EXPECT_TRUE(order.empty()); // nothing runs until the loop turns
    loop.runPending();
    EXPECT_EQ(order, std::vector<std::string>{"posted"}); // background is held
    // This one call also runs the post made by the background task, so no further runPending is
    // needed before the order is checked.
    loop.runBackground();
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "background", "handed back"}));
}

TEST(ManualRunLoop, SerialQueueKeepsOrder) {
    VirtualClock clock;
    ManualRunLoop loop(clock);
    std::string s;
    auto& q = loop.queue("q");
    // Each task copies its character, since the loop variable is gone by the time the queue runs.
    for (char c : std::string("abcde"))
        q.async([&s, c] { s += c; });
    EXPECT_EQ(&q, &loop.queue("q"));
    loop.runPending();
    EXPECT_EQ(s, "abcde");
}

} // namespace ManualRunLoopTestFile
