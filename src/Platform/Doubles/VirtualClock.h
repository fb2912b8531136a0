#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "Base/ObserverToken.h"
#include "Platform/Clock.h"

namespace Platform {

/// A clock that moves only when a test (or the manual run loop) moves it.
class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(double uptime = 1000.0, double now = 1798761600.0 /* 2027-01-01 */)
        : uptime_(uptime), now_(now) {}
    double uptime() const override { return uptime_; }
    double now() const override { return now_; }
    void advance(double seconds) {
        uptime_ += seconds;
        now_ += seconds;
    }
    /// Moves only the wall clock, as when the user changes the date; its observers hear of it.
    void setNow(double now);
    /// Calls `observer` with the wall time before and after each `setNow`, while the token lives.
    ObserverToken observeWallClockSet(std::function<void(double before, double after)> observer);

  private:
    struct WallClockObserver {
        std::shared_ptr<ObserverLink> link;
        std::function<void(double, double)> call;
    };
    // Shared, so a token that outlives the clock detaches from nothing.
    std::shared_ptr<std::vector<WallClockObserver>> wallObservers_ =
        std::make_shared<std::vector<WallClockObserver>>();
    double uptime_;
    double now_;
};

} // namespace Platform
