#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Platform {

using Task = std::function<void()>;

/// Handle to a delayed post or a timer. Copies share one state; dropping a copy does not cancel
/// (hold a `ScopedCancellable` for that). Cancelling is safe from any thread and may happen
/// inside the timer's own callback.
class Cancellable {
  public:
    Cancellable() = default;
    void cancel() const {
        if (!state_) return;
        std::function<void()> stopper;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->cancelled.exchange(true)) return;
            stopper = std::move(state_->stopper);
            state_->stopper = nullptr;
        }
        if (stopper) stopper();
    }
    bool isCancelled() const { return !state_ || state_->cancelled.load(); }
    bool isValid() const { return state_ != nullptr; }

    static Cancellable make() {
        Cancellable c;
        c.state_ = std::make_shared<State>();
        return c;
    }

    /// For run loops: what a cancel also does, once, on the thread that cancels (a backend stops
    /// its timer there rather than letting it wake up to find a flag). Runs at once when the
    /// handle is already cancelled.
    void setStopper(std::function<void()> stopper) const {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->cancelled.load()) {
                state_->stopper = std::move(stopper);
                return;
            }
        }
        if (stopper) stopper();
    }

  private:
    struct State {
        std::atomic<bool> cancelled{false};
        std::mutex mutex;
        std::function<void()> stopper;
    };
    std::shared_ptr<State> state_;
};

/// Owns a delayed post or timer: cancels it when destroyed or replaced. Move-only, so one owner
/// decides how long the timer lives.
class ScopedCancellable {
  public:
    ScopedCancellable() = default;
    ScopedCancellable(Cancellable handle) : handle_(std::move(handle)) {} // NOLINT: adopts a loop's answer
    ~ScopedCancellable() { handle_.cancel(); }
    ScopedCancellable(ScopedCancellable&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    ScopedCancellable& operator=(ScopedCancellable&& other) noexcept {
        if (this != &other) {
            handle_.cancel();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ScopedCancellable(const ScopedCancellable&) = delete;
    ScopedCancellable& operator=(const ScopedCancellable&) = delete;

    /// Cancels and forgets the timer.
    void cancel() {
        handle_.cancel();
        handle_ = {};
    }
    /// True while a timer is held and not cancelled (a fired one-shot still counts as held).
    bool isActive() const { return handle_.isValid() && !handle_.isCancelled(); }
    const Cancellable& handle() const { return handle_; }

  private:
    Cancellable handle_;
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
    /// Drops the background work that has not begun, on the pool and on every serial queue, and
    /// waits up to `seconds` for the work that runs; true when none runs any more. Whoever lets go
    /// of what background work uses (the desktop, this loop) calls it first. The loop takes new work
    /// afterwards. Main thread.
    virtual bool stopBackground(double seconds) = 0;

    /// True on the main thread (in tests: outside a background task).
    virtual bool isMainThread() const = 0;
};

} // namespace Platform
