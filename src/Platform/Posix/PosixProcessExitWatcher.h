#pragma once
#include "Platform/ProcessExitWatcher.h"
#include "Platform/RunLoop.h"

namespace Platform {

/// Process exits on Linux: a pidfd per process, watched on the main loop, so a pid that is reused by a
/// new process is never mistaken for the one watched. Where pidfds are unavailable, the process is
/// probed once a second instead.
class PosixProcessExitWatcher final : public ProcessExitWatcher {
  public:
    explicit PosixProcessExitWatcher(RunLoop& loop) : loop_(loop) {}
    std::shared_ptr<ProcessExitHandle> watch(int32_t pid, std::function<void()> onExit) override;

    /// Whether the process is gone: only "no such process" counts; a refusal to signal it does not.
    static bool isGone(int32_t pid);

  private:
    RunLoop& loop_;
};

} // namespace Platform
