#include "Platform/Qt/QtRunLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <thread>
#include <vector>

namespace Platform {

class QtRunLoop::Worker final : public SerialQueue {
  public:
    explicit Worker(std::string name) : name_(std::move(name)), thread_([this] { loop(); }) {}
    ~Worker() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void async(Task task) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        cv_.notify_one();
    }
    const std::string& name() const override { return name_; }

    /// Drops the tasks not begun. What they hold goes on this thread, outside the lock: a
    /// closure's last reference may queue again.
    void dropQueued() {
        std::deque<Task> dropped;
        std::lock_guard lock(mutex_);
        dropped.swap(tasks_);
    }
    /// Waits until `deadline` for the task that runs; true when none runs any more.
    bool waitIdle(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        const auto idle = [this] { return !running_; };
        if (deadline != std::chrono::steady_clock::time_point::max())
            return cv_.wait_until(lock, deadline, idle);
        cv_.wait(lock, idle);
        return true;
    }

  private:
    void loop() {
        for (;;) {
            Task t;
            {
                std::unique_lock lock(mutex_);
                running_ = false;
                cv_.notify_all();
                cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                if (tasks_.empty()) return;
                t = std::move(tasks_.front());
                tasks_.pop_front();
                running_ = true;
            }
            t();
            t = nullptr; // what the task held goes before the queue says it is idle
        }
    }
    std::string name_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    bool running_ = false;
    std::thread thread_;
};

QtRunLoop::QtRunLoop() : context_(new QObject) {
    // The context lives on the main thread; queued calls on it run on the next turn of the main loop.
    context_->moveToThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread()
                                                        : QThread::currentThread());
}

QtRunLoop::~QtRunLoop() {
    // The tasks post to the context and use what their owners handed them: none outlives the loop.
    stopBackground(std::numeric_limits<double>::infinity());
    queues_.clear();
    delete context_.data();
}

void QtRunLoop::post(Task task) {
    QMetaObject::invokeMethod(
        context_.data(), [t = std::move(task)] { t(); }, Qt::QueuedConnection);
}

Cancellable QtRunLoop::postAfter(double seconds, Task task) {
    return timer(seconds, 0, false, std::move(task));
}

Qt::TimerType QtRunLoop::timerTypeFor(double interval, double tolerance) {
    // A coarse timer lets Qt batch wake-ups within 5 % of the interval, the counterpart of a
    // tolerance that allows at least that much.
    return interval > 0 && tolerance >= 0.05 * interval ? Qt::CoarseTimer : Qt::PreciseTimer;
}

Cancellable QtRunLoop::timer(double interval, double tolerance, bool repeats, Task task) {
    auto handle = Cancellable::make();
    QObject* context = context_.data();
    QThread* mainThread = context->thread();
    auto create = [this, context, mainThread, handle, interval, tolerance, repeats,
                   task = std::move(task)]() mutable {
        if (handle.isCancelled()) return;
        auto* t = new QTimer(context);
        t->setSingleShot(!repeats);
        t->setInterval(std::max(0, static_cast<int>(interval * 1000.0 + 0.5)));
        t->setTimerType(timerTypeFor(interval, tolerance));
        QObject::connect(t, &QTimer::timeout, t, [t, handle, task = std::move(task), repeats] {
            // A cancel from another thread may still be on its way to the main loop.
            if (handle.isCancelled()) return;
            task();
            if (!repeats) t->deleteLater();
        });
        QObject::connect(t, &QObject::destroyed, context, [this] { --liveTimers_; });
        ++liveTimers_;
        // A cancel stops the timer itself: on the main thread at once, from elsewhere on the
        // loop's next turn. Nothing wakes up to look for a flag.
        QPointer<QTimer> weak(t);
        handle.setStopper([weak, mainThread, context = QPointer<QObject>(context)] {
            auto stop = [weak] {
                if (!weak) return;
                weak->stop();
                weak->deleteLater(); // the timer may be inside its own callback
            };
            if (QThread::currentThread() == mainThread)
                stop();
            else if (context)
                QMetaObject::invokeMethod(context.data(), stop, Qt::QueuedConnection);
        });
        t->start();
    };
    if (isMainThread())
        create();
    else
        QMetaObject::invokeMethod(context, std::move(create), Qt::QueuedConnection);
    return handle;
}

SerialQueue& QtRunLoop::queue(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto& q = queues_[name];
    if (!q) q = std::make_unique<Worker>(name);
    return *q;
}

void QtRunLoop::global(Task task) {
    pool_.start(std::move(task));
}

bool QtRunLoop::stopBackground(double seconds) {
    using Clock = std::chrono::steady_clock;
    const bool unbounded = !std::isfinite(seconds);
    const auto deadline = unbounded
                              ? Clock::time_point::max()
                              : Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(std::max(0.0, seconds)));
    std::vector<Worker*> workers;
    {
        std::lock_guard lock(mutex_);
        for (auto& [name, worker] : queues_)
            workers.push_back(worker.get());
    }
    // Everything not begun goes first; then what runs has what is left of the one deadline.
    pool_.clear();
    for (Worker* worker : workers)
        worker->dropQueued();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    bool idle =
        pool_.waitForDone(unbounded ? -1 : static_cast<int>(std::clamp<long long>(left, 0, INT32_MAX)));
    for (Worker* worker : workers)
        idle = worker->waitIdle(deadline) && idle;
    return idle;
}

bool QtRunLoop::isMainThread() const {
    return QThread::currentThread() == context_->thread();
}

} // namespace Platform
