#pragma once
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "Platform/Doubles/VirtualClock.h"
#include "Platform/RunLoop.h"

namespace Platform {

/// The main loop of tests: nothing happens until the test turns it. `runPending()` runs posted
/// tasks and background work until all is quiet; `advance(s)` moves the virtual clock, firing due
/// timers and delayed posts in order of their due time (then of scheduling).
class ManualRunLoop final : public RunLoop {
  public:
    explicit ManualRunLoop(VirtualClock& clock);
    ~ManualRunLoop() override;

    void post(Task task) override;
    Cancellable postAfter(double seconds, Task task) override;
    Cancellable timer(double interval, double tolerance, bool repeats, Task task) override;
    SerialQueue& queue(const std::string& name) override;
    void global(Task task) override;
    /// Drops the held background work; nothing here runs beside the test's own thread.
    bool stopBackground(double seconds) override;
    bool isMainThread() const override { return backgroundDepth_ == 0; }

    /// Runs posts and (unless held) background work until none is left. Returns the tasks run.
    int runPending();
    /// Moves the clock by `seconds`, running everything that falls due on the way.
    void advance(double seconds);
    /// Holds background queues, so a test can look at the world while work is "in flight".
    void holdBackground(bool hold) { holdBackground_ = hold; }
    /// Runs the held background tasks of every queue (and what they post) until quiet.
    int runBackground();

    std::size_t pendingTimerCount() const;
    VirtualClock& clock() { return clock_; }

  private:
    class Queue;
    struct Timer {
        double due;
        uint64_t seq;
        double interval;
        bool repeats;
        Cancellable handle;
        std::shared_ptr<Task> task;
    };
    bool runOneBackground();
    void schedule(double due, double interval, bool repeats, Cancellable h, std::shared_ptr<Task> task);

    VirtualClock& clock_;
    std::deque<Task> posted_;
    std::vector<Timer> timers_;
    uint64_t seq_ = 0;
    std::map<std::string, std::unique_ptr<Queue>> queues_;
    std::deque<Task> globalTasks_;
    bool holdBackground_ = false;
    int backgroundDepth_ = 0;
};

} // namespace Platform
