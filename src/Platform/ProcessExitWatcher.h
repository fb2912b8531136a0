#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Platform {

/// A live subscription to one process's exit. After `cancel()` it never reports; a second `cancel()`
/// does nothing.
class ProcessExitHandle {
  public:
    virtual ~ProcessExitHandle() = default;
    virtual void cancel() = 0;
};

/// The handle of a desktop that sees exits itself and fires the handle: its hook runs once, unless
/// cancelled first (from any thread).
class OnceExitHandle final : public ProcessExitHandle {
  public:
    explicit OnceExitHandle(std::function<void()> onExit) : onExit_(std::move(onExit)) {}
    void cancel() override { cancelled_ = true; }
    void fire() {
        if (cancelled_.exchange(true)) return;
        if (onExit_) onExit_();
    }

  private:
    std::function<void()> onExit_;
    std::atomic<bool> cancelled_{false};
};

/// Tells when processes exit.
class ProcessExitWatcher {
  public:
    virtual ~ProcessExitWatcher() = default;
    /// Subscribes to the exit of `pid`. `onExit` runs on the main thread at most once, and never after
    /// the handle was cancelled or released. Absent when the process is already gone; a process that
    /// exists but may not be signalled still gets a handle.
    virtual std::shared_ptr<ProcessExitHandle> watch(int32_t pid, std::function<void()> onExit) = 0;
};

} // namespace Platform
