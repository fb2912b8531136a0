/*
 * Tests drive this loop by hand: work waits in containers until a turning call runs it on the
 * calling thread. Posts and background tasks drain through `runPending`, while `advance` also
 * walks the timers and moves the shared clock to each due time. Background work is only simulated,
 * by a depth counter that makes `isMainThread` answer false while such a task runs.
 */
#include "Platform/Doubles/ManualRunLoop.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Platform {

class ManualRunLoop::Queue final : public SerialQueue {
  public:
    explicit Queue(std::string name) : name_(std::move(name)) {}
    void async(Task task) override { tasks.push_back(std::move(task)); }
    const std::string& name() const override { return name_; }
    std::deque<Task> tasks;

  private:
    std::string name_;
};

ManualRunLoop::ManualRunLoop(VirtualClock& clock) : clock_(clock) {}
ManualRunLoop::~ManualRunLoop() = default;

void ManualRunLoop::post(Task task) {
    posted_.push_back(std::move(task));
}

void ManualRunLoop::schedule(double due, double interval, bool repeats, Cancellable h,
                             std::shared_ptr<Task> task) {
    timers_.push_back(Timer{due, seq_++, interval, repeats, std::move(h), std::move(task)});
}

Cancellable ManualRunLoop::postAfter(double seconds, Task task) {
    auto h = Cancellable::make();
    schedule(clock_.uptime() + std::max(0.0, seconds), 0, false, h, std::make_shared<Task>(std::move(task)));
    return h;
}

Cancellable ManualRunLoop::timer(double interval, double /*tolerance*/, bool repeats, Task task) {
    auto h = Cancellable::make();
    const double step = std::max(interval, 0.0);
    schedule(clock_.uptime() + step, step, repeats, h, std::make_shared<Task>(std::move(task)));
    return h;
}

SerialQueue& ManualRunLoop::queue(const std::string& name) {
    // Made on first use and kept behind a pointer, so the reference handed out stays valid as more
    // queues are added.
    auto& q = queues_[name];
    if (!q) q = std::make_unique<Queue>(name);
    return *q;
}

void ManualRunLoop::global(Task task) {
    globalTasks_.push_back(std::move(task));
}

bool ManualRunLoop::stopBackground(double) {
    // Taken out before they go: a closure's last reference may queue again as it goes.
    auto dropped = std::exchange(globalTasks_, {});
    for (auto& [name, q] : queues_) {
        auto droppedHere = std::exchange(q->tasks, {});
    }
    return true;
}

// Takes one task from the first queue, in name order, that has any; global tasks wait until all
// named queues are empty. With tasks in "a" and "b", those of "a" go first.
bool ManualRunLoop::runOneBackground() {
    for (auto& [name, q] : queues_) {
        if (q->tasks.empty()) continue;
        // Off the queue before it runs, so a nested turn of the loop from inside the task cannot
        // run it twice.
        Task t = std::move(q->tasks.front());
        q->tasks.pop_front();
        ++backgroundDepth_;
        t();
        --backgroundDepth_;
        return true;
    }
    if (!globalTasks_.empty()) {
        Task t = std::move(globalTasks_.front());
        globalTasks_.pop_front();
        ++backgroundDepth_;
        t();
        --backgroundDepth_;
        return true;
    }
    return false;
}

// Goes back to the posts after each background task, so what a task posts to the main loop runs
// before the next background task.
int ManualRunLoop::runPending() {
    int ran = 0;
    for (;;) {
        if (!posted_.empty()) {
            Task t = std::move(posted_.front());
            posted_.pop_front();
            t();
            ++ran;
            continue;
        }
        if (!holdBackground_ && runOneBackground()) {
            ++ran;
            continue;
        }
        return ran;
    }
}

int ManualRunLoop::runBackground() {
    // The earlier hold is put back afterwards, so work queued later is held again if it was
    // before.
    const bool held = holdBackground_;
    holdBackground_ = false;
    int ran = runPending();
    holdBackground_ = held;
    return ran;
}

void ManualRunLoop::advance(double seconds) {
    const double target = clock_.uptime() + std::max(0.0, seconds);
    runPending();
    for (;;) {
        // Repeated on each round, so a timer cancelled by the task just run does not fire.
        std::erase_if(timers_, [](const Timer& t) { return t.handle.isCancelled(); });
        auto next = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        // A small epsilon keeps sums of decimal steps (0.1 + 0.2 …) from missing a timer due "now".
        if (next == timers_.end() || next->due > target + 1e-9) break;
        // A copy, because the task may schedule timers and so invalidate `next`; it also keeps the
        // original due time.
        Timer fired = *next;
        // From uptime 1000, a repeating 0.4 timer under `advance(1.0)` fires at 1000.4 and 1000.8,
        // then waits for 1001.2. A repeating timer with interval 0 fires once, since it would
        // otherwise stay due forever.
        if (fired.repeats && fired.interval > 0) {
            next->due += fired.interval;
            next->seq = seq_++;
        } else {
            timers_.erase(next);
        }
        // A timer already overdue fires without turning the clock back.
        if (fired.due > clock_.uptime()) clock_.advance(fired.due - clock_.uptime());
        (*fired.task)();
        runPending();
    }
    if (target > clock_.uptime()) clock_.advance(target - clock_.uptime());
    runPending();
}

std::size_t ManualRunLoop::pendingTimerCount() const {
    // Cancelled timers stay in the list until the next `advance`, so they are left out here.
    return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(),
                                                  [](const Timer& t) { return !t.handle.isCancelled(); }));
}

} // namespace Platform
