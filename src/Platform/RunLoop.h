#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Platform {

using Task = std::function<void()>;

/// Handle to a delayed post or a timer. Copies share one state; dropping the handle does not cancel.
class Cancellable {
  public:
    Cancellable() = default;
    void cancel() const {
        if (flag_) flag_->store(true);
    }
    bool isCancelled() const { return !flag_ || flag_->load(); }
    bool isValid() const { return flag_ != nullptr; }

    static Cancellable make() {
        Cancellable c;
        c.flag_ = std::make_shared<std::atomic<bool>>(false);
        return c;
    }

  private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

/// A named serial queue off the main thread. Tasks run one after another, in order.
class SerialQueue {
  public:
    virtual ~SerialQueue() = default;
    virtual void async(Task task) = 0;
    virtual const std::string& name() const = 0;
};

/// The main loop: every component's state lives on it. Posting is safe from any thread;
/// timers and delayed posts fire on the main thread, also while a menu, modal alert or drag runs.
class RunLoop {
  public:
    virtual ~RunLoop() = default;

    /// Runs `task` on the next turn of the main loop.
    virtual void post(Task task) = 0;
    /// Runs `task` on the main loop after `seconds`, unless cancelled first.
    virtual Cancellable postAfter(double seconds, Task task) = 0;
    /// A one-shot or repeating timer; `tolerance` lets the system coalesce it.
    virtual Cancellable timer(double interval, double tolerance, bool repeats, Task task) = 0;

    /// The serial background queue called `name`, created on first use and kept.
    virtual SerialQueue& queue(const std::string& name) = 0;
    /// Runs `task` on the shared background pool.
    virtual void global(Task task) = 0;

    /// True on the main thread (in tests: outside a background task).
    virtual bool isMainThread() const = 0;
};

} // namespace Platform
