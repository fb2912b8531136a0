#pragma once
#include <functional>
#include <map>
#include <memory>

#include "Platform/ProcessExitWatcher.h"
#include "Platform/RunLoop.h"

namespace Platform::Sim {

/// Process exits of the simulated desktop. The desktop reports every process that ends; each
/// subscription of that pid hears of it on the next turn of the run loop, as from a real exit source.
class SimProcessExits final : public ProcessExitWatcher {
  public:
    /// `isAlive` answers whether a process with the pid runs now.
    SimProcessExits(RunLoop& loop, std::function<bool(int32_t)> isAlive);

    std::shared_ptr<ProcessExitHandle> watch(int32_t pid, std::function<void()> onExit) override;
    /// The process `pid` has ended. Subscriptions made later for the same pid watch a new process.
    void processExited(int32_t pid);
    /// The live subscriptions of `pid`.
    int watcherCount(int32_t pid) const;

  private:
    class Handle;
    RunLoop& loop_;
    std::function<bool(int32_t)> isAlive_;
    std::multimap<int32_t, std::weak_ptr<Handle>> handles_;
};

} // namespace Platform::Sim
