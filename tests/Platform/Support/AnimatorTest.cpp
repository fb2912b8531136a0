/*
 * Runs animations on a virtual clock and checks their frames, their completions and the timer
 * behind them. An animation gets progress values from a timer shared by all that run in the same
 * Animator, then one completion that tells whether it reached its end. The handle from animate()
 * can cancel or finish it early. Time moves only through advance(), so the counts and values do
 * not depend on the machine's speed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Support/Animator.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AnimatorTestFile {

using namespace Platform;

namespace {
// The animator comes last because it is built from the loop and the clock, and so it is destroyed
// before them.
struct AnimatorFixture {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    Animator animator{loop, clock};
};
} // namespace

TEST(Animator, FramesFollowTheClockAndEndWithOneThenCompletion) {
    AnimatorFixture f;
    std::vector<double> frames;
    std::vector<bool> completions;
    f.animator.animate(
        0.1, Easing::linear, [&](double x) { frames.push_back(x); },
        [&](bool finished) { completions.push_back(finished); });
    EXPECT_TRUE(f.animator.hasTimer());

    // Linear progress is elapsed time over duration: 0.05 / 0.1 = 0.5.
    f.loop.advance(0.05);
    ASSERT_FALSE(frames.empty());
    EXPECT_NEAR(frames.back(), 0.5, 0.02);
    EXPECT_TRUE(completions.empty());

    // The total is now 0.11 s, past the end, yet the last frame is exactly 1.0 and does not
    // overshoot.
    f.loop.advance(0.06);
    EXPECT_DOUBLE_EQ(frames.back(), 1.0);
    EXPECT_EQ(completions, std::vector<bool>{true});
    // About six frames at 60 Hz over 0.1 s, each later one further along.
    EXPECT_GE(frames.size(), 6u);
    // Strictly greater, so the closing 1.0 cannot be delivered twice.
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i], frames[i - 1]);
}

TEST(Animator, NoTimerLeftOnceTheLastAnimationEnds) {
    AnimatorFixture f;
    auto a = f.animator.animate(0.1, Easing::easeOut, [](double) {});
    // The handle is dropped at once and the animation still runs: letting go of a handle does not
    // cancel it.
    f.animator.animate(0.3, Easing::easeOut, [](double) {});
    EXPECT_EQ(f.loop.pendingTimerCount(), 1u) << "one shared timer";
    f.loop.advance(0.15);
    EXPECT_FALSE(a.isRunning());
    EXPECT_TRUE(f.animator.hasTimer());
    // 0.35 s in all, past the longer animation's 0.3 s, so the timer goes with it.
    f.loop.advance(0.2);
    EXPECT_EQ(f.animator.runningCount(), 0u);
    EXPECT_FALSE(f.animator.hasTimer());
    EXPECT_EQ(f.loop.pendingTimerCount(), 0u);
}

TEST(Animator, CancelStopsFramesReportsFalseAndDropsTheTimer) {
    AnimatorFixture f;
    int frames = 0;
    std::vector<bool> completions;
    auto a = f.animator.animate(
        1.0, Easing::linear, [&](double) { ++frames; },
        [&](bool finished) { completions.push_back(finished); });
    f.loop.advance(0.1);
    const int before = frames;
    a.cancel();
    a.cancel(); // a second cancel changes nothing
    // The loop has not moved since cancel(), so the false was reported inside the call itself.
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_FALSE(a.isRunning());
    EXPECT_EQ(f.loop.pendingTimerCount(), 0u);
    f.loop.advance(2.0);
    EXPECT_EQ(frames, before);
    EXPECT_EQ(completions.size(), 1u);
}

TEST(Animator, FinishJumpsToTheEnd) {
    AnimatorFixture f;
    double last = -1;
    bool done = false;
    auto a = f.animator.animate(
        1.0, Easing::easeInEaseOut, [&](double x) { last = x; }, [&](bool finished) { done = finished; });
    f.loop.advance(0.1);
    // Delivers the final frame and the completion within the call, with 0.9 s still to run.
    a.finish();
    EXPECT_DOUBLE_EQ(last, 1.0);
    EXPECT_TRUE(done);
    EXPECT_FALSE(f.animator.hasTimer());
}

TEST(Animator, ZeroDurationEndsOnTheFirstTick) {
    AnimatorFixture f;
    std::vector<double> frames;
    bool done = false;
    f.animator.animate(
        0, Easing::linear, [&](double x) { frames.push_back(x); }, [&](bool ok) { done = ok; });
    EXPECT_TRUE(frames.empty()) << "nothing runs inside animate()";
    // One interval gives one tick, which brings the end value directly, with no frame at 0.
    f.loop.advance(Animator::frameInterval);
    EXPECT_EQ(frames, std::vector<double>{1.0});
    EXPECT_TRUE(done);
}

TEST(Animator, CallbacksMayStartAndCancelAnimations) {
    AnimatorFixture f;
    // Declared ahead of its animation because a later frame callback captures it by reference.
    // That callback cancels it on each frame; repeats have no effect.
    Animator::Handle other;
    bool secondDone = false;
    other = f.animator.animate(1.0, Easing::linear, [](double) {});
    f.animator.animate(
        0.05, Easing::linear, [&](double) { other.cancel(); },
        [&](bool) {
            f.animator.animate(
                0.05, Easing::linear, [](double) {}, [&](bool ok) { secondDone = ok; });
        });
    // The short animation ends at about 0.05 s and its completion starts another, due at about 0.1
    // s. At 0.07 s only that one is running.
    f.loop.advance(0.07);
    EXPECT_FALSE(other.isRunning());
    EXPECT_EQ(f.animator.runningCount(), 1u);
    f.loop.advance(0.1);
    EXPECT_TRUE(secondDone);
    EXPECT_FALSE(f.animator.hasTimer());
}

TEST(Animator, DestroyedAnimatorLeavesNoTimerAndHandlesStopRunning) {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    Animator::Handle h;
    {
        Animator animator(loop, clock);
        // The handle outlives the animator, while the loop goes on and would run any timer left
        // behind.
        h = animator.animate(1.0, Easing::linear, [](double) { FAIL() << "frame after the animator went"; });
    }
    EXPECT_FALSE(h.isRunning());
    // Cancelling through a handle whose animator is gone must do no harm.
    h.cancel();
    loop.advance(1.0);
}

TEST(Animator, Easing) {
    struct Row {
        Easing easing;
        double t, want;
    };
    // Smoothstep at 0.25 is 3 × 0.0625 - 2 × 0.015625 = 0.15625. The last two rows show that time
    // outside 0 to 1 is clamped.
    const Row rows[] = {
        {Easing::linear, 0.25, 0.25}, {Easing::smoothstep, 0.25, 0.15625}, {Easing::easeInEaseOut, 0.5, 0.5},
        {Easing::easeIn, 0.0, 0.0},   {Easing::easeOut, 1.0, 1.0},         {Easing::linear, 1.5, 1.0},
        {Easing::linear, -1, 0.0},
    };
    for (const auto& r : rows)
        EXPECT_NEAR(Animator::ease(r.easing, r.t), r.want, 1e-6) << int(r.easing) << " at " << r.t;
    // Ease-out runs ahead of linear time, ease-in behind it.
    EXPECT_GT(Animator::ease(Easing::easeOut, 0.3), 0.3);
    EXPECT_LT(Animator::ease(Easing::easeIn, 0.3), 0.3);
    // The standard curve is also ahead of linear time at this point, as ease-out is.
    EXPECT_GT(Animator::ease(Easing::standard, 0.3), 0.3);
}

} // namespace AnimatorTestFile
