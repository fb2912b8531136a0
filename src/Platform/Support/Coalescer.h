#pragma once
#include <cstdint>

#include "Base/Lifetime.h"
#include "Platform/RunLoop.h"

namespace Platform {

/// Many requests, one call: the first `request()` arms one run of the action `delay` seconds later
/// (0: on the next turn of the loop); requests until it runs add nothing. The action may request
/// again. Destroying the coalescer cancels what is armed. Main thread only.
class Coalescer {
  public:
    Coalescer(RunLoop& loop, double delay, Task action);
    Coalescer(const Coalescer&) = delete;
    Coalescer& operator=(const Coalescer&) = delete;

    void request();
    /// Drops an armed run.
    void cancel();
    bool isPending() const { return pending_; }

  private:
    void fire(uint64_t generation);

    RunLoop& loop_;
    double delay_;
    Task action_;
    bool pending_ = false;
    uint64_t generation_ = 0;
    ScopedCancellable timer_;
    Lifetime<Coalescer> life_{this};
};

} // namespace Platform
