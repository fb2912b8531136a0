/*
 * Holds only weak references to the handles it gives out, so a caller that drops or cancels its
 * handle hears nothing. An exit takes the pid's handles out of the map at once and posts one call
 * for each to the run loop. There, a handle that still exists and is still armed runs its
 * callback.
 */
#include "Platform/Sim/SimProcessExits.h"

#include <vector>

namespace Platform::Sim {

class SimProcessExits::Handle final : public ProcessExitHandle {
  public:
    explicit Handle(std::function<void()> onExit) : onExit_(std::move(onExit)) {}
    void cancel() override { onExit_ = nullptr; }
    bool isArmed() const { return static_cast<bool>(onExit_); }
    void fire() {
        // The callback is moved out first, so it runs at most once and may cancel its own handle
        // while it runs.
        if (auto f = std::move(onExit_)) {
            onExit_ = nullptr;
            f();
        }
    }

  private:
    std::function<void()> onExit_;
};

SimProcessExits::SimProcessExits(RunLoop& loop, std::function<bool(int32_t)> isAlive)
    : loop_(loop), isAlive_(std::move(isAlive)) {}

std::shared_ptr<ProcessExitHandle> SimProcessExits::watch(int32_t pid, std::function<void()> onExit) {
    if (pid <= 0 || !isAlive_ || !isAlive_(pid)) return nullptr;
    auto handle = std::make_shared<Handle>(std::move(onExit));
    handles_.emplace(pid, handle);
    return handle;
}

void SimProcessExits::processExited(int32_t pid) {
    auto [from, to] = handles_.equal_range(pid);
    std::vector<std::weak_ptr<Handle>> ended;
    for (auto it = from; it != to; ++it)
        ended.push_back(it->second);
    handles_.erase(pid);
    for (auto& weak : ended)
        loop_.post([weak] {
            if (auto handle = weak.lock()) handle->fire();
        });
}

int SimProcessExits::watcherCount(int32_t pid) const {
    int n = 0;
    auto [from, to] = handles_.equal_range(pid);
    for (auto it = from; it != to; ++it)
        if (auto h = it->second.lock(); h && h->isArmed()) ++n;
    return n;
}

} // namespace Platform::Sim
