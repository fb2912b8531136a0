#include "Platform/Qt/QtRunLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace QtRunLoopTestFile {

using namespace Platform;

// These tests run Qt's real event loop for a few tens of milliseconds: the loop under test is the
// one that stands on real time. Assertions never depend on how late a timer fires, only on order,
// on whether it fires, and on it not firing early.
namespace {

/// Counts the timer events the application delivers to QTimer objects: each one is a wake-up.
class TimerEventCounter final : public QObject {
  public:
    TimerEventCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerEventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    QTimer* skip = nullptr;
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer && watched != skip && qobject_cast<QTimer*>(watched)) ++count;
        return false;
    }
};

/// Runs the main loop for `ms`, ending on a timer of its own that `counter` does not count.
void spinQtLoopFor(int ms, TimerEventCounter* counter = nullptr) {
    QEventLoop loop;
    QTimer quit;
    quit.setSingleShot(true);
    QObject::connect(&quit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (counter) counter->skip = &quit;
    quit.start(ms);
    loop.exec();
    if (counter) counter->skip = nullptr;
}

/// Releases timers that stopped and asked to be deleted.
void flushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// Work that runs until the test lets it go, and says when it has begun.
class HeldWork {
  public:
    ~HeldWork() { release(); }
    void run() {
        std::unique_lock lock(mutex_);
        ++begun_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    /// Whether `count` runs have begun within the tests' deadline.
    bool waitBegun(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, TestSupport::eventDeadline, [&] { return begun_ >= count; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int begun_ = 0;
    bool released_ = false;
};

} // namespace

TEST(QtRunLoop, StoppingTheBackgroundDropsWhatWaitsAndWaitsForWhatRuns) {
    struct Row {
        const char* name;
        bool pool;
    };
    for (const Row r : {Row{"the pool", true}, Row{"a serial queue", false}}) {
        SCOPED_TRACE(r.name);
        QtRunLoop loop;
        const auto submit = [&](Task task) {
            if (r.pool)
                loop.global(std::move(task));
            else
                loop.queue("tav-test").async(std::move(task));
        };
        // Every thread busy, so that one more task waits its turn.
        const int threads = r.pool ? QThread::idealThreadCount() : 1;
        HeldWork held;
        for (int i = 0; i < threads; ++i)
            submit([&] { held.run(); });
        ASSERT_TRUE(held.waitBegun(threads));
        std::atomic<bool> waitingRan{false};
        const auto kept = std::make_shared<int>(0);
        const std::weak_ptr<int> keptByTheWaiting = kept;
        submit([&waitingRan, kept] { waitingRan = true; });

        EXPECT_FALSE(loop.stopBackground(0.05)) << "work still runs";
        EXPECT_EQ(keptByTheWaiting.use_count(), 1) << "the waiting work was let go, with what it held";
        held.release();
        EXPECT_TRUE(loop.stopBackground(std::numeric_limits<double>::infinity()));
        EXPECT_FALSE(waitingRan.load());

        // The loop takes new work afterwards.
        std::atomic<bool> ran{false};
        submit([&] { ran = true; });
        EXPECT_TRUE(TestSupport::waitUntil([&] { return ran.load(); }));
    }
}

TEST(QtRunLoop, PostsRunFirstThenTimersInDueOrder) {
    QtRunLoop loop;
    std::vector<std::string> fired;
    loop.postAfter(0.06, [&] { fired.push_back("late"); });
    loop.postAfter(0.02, [&] { fired.push_back("early"); });
    loop.timer(0.04, 0, false, [&] { fired.push_back("middle"); });
    loop.postAfter(0, [&] { fired.push_back("zero"); });
    loop.post([&] { fired.push_back("post"); });

    ASSERT_TRUE(TestSupport::waitUntil([&] { return fired.size() == 5; }));
    const std::vector<std::string> want = {"post", "zero", "early", "middle", "late"};
    EXPECT_EQ(fired, want);
}

TEST(QtRunLoop, CancelOnTheMainThreadStopsTheTimerItself) {
    QtRunLoop loop;
    int fired = 0;
    auto handle = loop.postAfter(10.0, [&] { ++fired; });
    EXPECT_EQ(loop.liveTimerCount(), 1);
    handle.cancel();
    flushDeferredDeletes();
    EXPECT_EQ(loop.liveTimerCount(), 0);
    EXPECT_TRUE(handle.isCancelled());
    EXPECT_EQ(fired, 0);
}

TEST(QtRunLoop, ALongTimerCausesNoWakeUpsBeforeItIsDue) {
    QtRunLoop loop;
    int fired = 0;
    auto handle = loop.timer(3.0, 0.5, true, [&] { ++fired; });
    TimerEventCounter wakeUps;
    spinQtLoopFor(600, &wakeUps);
    EXPECT_EQ(wakeUps.count, 0);
    EXPECT_EQ(fired, 0);
    handle.cancel();
}

TEST(QtRunLoop, DroppingAScopedHandleCancels) {
    QtRunLoop loop;
    int fired = 0;
    {
        ScopedCancellable held = loop.postAfter(0.02, [&] { ++fired; });
        EXPECT_TRUE(held.isActive());
    }
    ScopedCancellable replaced = loop.postAfter(0.02, [&] { fired += 10; });
    replaced = loop.postAfter(0.03, [&] { fired += 100; }); // the first one is cancelled
    ScopedCancellable moved = std::move(replaced);          // moving hands over, cancels nothing
    spinQtLoopFor(120);
    EXPECT_EQ(fired, 100);
    flushDeferredDeletes();
    EXPECT_EQ(loop.liveTimerCount(), 0);
}

TEST(QtRunLoop, RepeatingTimerStopsWhenCancelledFromItsOwnCallback) {
    QtRunLoop loop;
    int ticks = 0;
    Cancellable handle;
    handle = loop.timer(0.01, 0, true, [&] {
        if (++ticks == 3) handle.cancel();
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ticks >= 3; }));
    spinQtLoopFor(60);
    EXPECT_EQ(ticks, 3);
    flushDeferredDeletes();
    EXPECT_EQ(loop.liveTimerCount(), 0);
}

TEST(QtRunLoop, OneShotCancelledInsideItsCallbackIsReleasedOnce) {
    QtRunLoop loop;
    int fired = 0;
    Cancellable handle;
    handle = loop.postAfter(0.01, [&] {
        ++fired;
        handle.cancel();
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fired == 1; }));
    spinQtLoopFor(20);
    flushDeferredDeletes();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(loop.liveTimerCount(), 0);
}

TEST(QtRunLoop, CancelFromAnotherThreadPreventsTheCallAndReleasesTheTimer) {
    QtRunLoop loop;
    std::atomic<int> fired{0};
    auto handle = loop.postAfter(0.05, [&] { ++fired; });
    std::thread([handle] { handle.cancel(); }).join();
    spinQtLoopFor(120);
    flushDeferredDeletes();
    EXPECT_EQ(fired.load(), 0);
    EXPECT_EQ(loop.liveTimerCount(), 0);
}

TEST(QtRunLoop, TimerArmedOffTheMainThreadFiresOnIt) {
    QtRunLoop loop;
    std::atomic<bool> onMain{false};
    std::atomic<int> fired{0};
    std::thread([&] {
        loop.postAfter(0.01, [&] {
            onMain = loop.isMainThread();
            ++fired;
        });
    }).join();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fired.load() == 1; }));
    EXPECT_TRUE(onMain.load());
}

TEST(QtRunLoop, ToleranceChoosesACoarseTimerOnlyWhenItAllowsQtsSlack) {
    struct Row {
        const char* name;
        double interval, tolerance;
        Qt::TimerType want;
    };
    const Row rows[] = {
        {"no tolerance", 1.0, 0.0, Qt::PreciseTimer},
        {"less than 5 %", 1.0, 0.04, Qt::PreciseTimer},
        {"exactly 5 %", 1.0, 0.05, Qt::CoarseTimer},
        {"idle pulse", 3.0, 0.5, Qt::CoarseTimer},
        {"short timer, small absolute tolerance", 0.1, 0.01, Qt::CoarseTimer},
        {"zero interval", 0.0, 0.5, Qt::PreciseTimer},
    };
    for (const auto& r : rows)
        EXPECT_EQ(QtRunLoop::timerTypeFor(r.interval, r.tolerance), r.want) << r.name;
}

TEST(QtRunLoop, TimerNeverFiresBeforeItsIntervalLessItsSlack) {
    QtRunLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 preciseAt = -1, coarseAt = -1;
    loop.timer(0.08, 0, false, [&] { preciseAt = elapsed.elapsed(); });
    loop.timer(0.08, 0.02, false, [&] { coarseAt = elapsed.elapsed(); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return preciseAt >= 0 && coarseAt >= 0; }));
    EXPECT_GE(preciseAt, 79);
    EXPECT_GE(coarseAt, 75); // a coarse timer may come up to 5 % early
}

} // namespace QtRunLoopTestFile
