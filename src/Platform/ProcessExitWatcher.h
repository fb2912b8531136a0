#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {

/// A live subscription to one process's exit. After `cancel()` it never reports; a second `cancel()`
/// does nothing.
class ProcessExitHandle {
  public:
    virtual ~ProcessExitHandle() = default;
    virtual void cancel() = 0;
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
