/*
 * Arming captures the current generation in the queued task; firing and cancelling both raise it,
 * so a task left over from an earlier arming finds a mismatch and does nothing.
 */
#include "Platform/Support/Coalescer.h"

namespace Platform {

Coalescer::Coalescer(RunLoop& loop, double delay, Task action)
    : loop_(loop), delay_(delay), action_(std::move(action)) {}

void Coalescer::request() {
    if (pending_) return;
    pending_ = true;
    const uint64_t generation = generation_;
    auto run = [weak = life_.weak(), generation] {
        if (auto* self = weak.get()) self->fire(generation);
    };
    if (delay_ > 0)
        timer_ = loop_.postAfter(delay_, std::move(run));
    else
        loop_.post(std::move(run)); // a post cannot be cancelled: the generation drops a stale one
}

void Coalescer::cancel() {
    if (!pending_) return;
    pending_ = false;
    ++generation_;
    timer_.cancel();
}

void Coalescer::fire(uint64_t generation) {
    if (!pending_ || generation != generation_) return;
    // Cleared before the action runs, so that a request made inside it arms a new run.
    pending_ = false;
    ++generation_;
    if (action_) action_();
}

} // namespace Platform
