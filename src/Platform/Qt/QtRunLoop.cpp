#include "Platform/Qt/QtRunLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <thread>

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

  private:
    void loop() {
        for (;;) {
            Task t;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                if (tasks_.empty()) return;
                t = std::move(tasks_.front());
                tasks_.pop_front();
            }
            t();
        }
    }
    std::string name_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

QtRunLoop::QtRunLoop() : context_(new QObject) {
    // The context lives on the main thread; queued calls on it run on the next turn of the main loop.
    context_->moveToThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread()
                                                        : QThread::currentThread());
}

QtRunLoop::~QtRunLoop() {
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
    QThreadPool::globalInstance()->start(std::move(task));
}

bool QtRunLoop::isMainThread() const {
    return QThread::currentThread() == context_->thread();
}

} // namespace Platform
