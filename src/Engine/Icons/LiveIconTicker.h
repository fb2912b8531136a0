#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Lifetime.h"
#include "Engine/Icons/LiveIconCalendar.h"
#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"

/// Tells its owner when the live Calendar and Clock icons must be redrawn: at the next minute
/// while a clock is shown, at the next midnight while only a calendar is, and at once when the
/// system's clock, date or time zone jumps or the machine wakes. One timer at most, none while
/// nothing live is shown. Main thread only.
class LiveIconTicker {
  public:
    /// A system notification that makes the live icons stale (day changed, clock changed, time
    /// zone changed, woke from sleep); the owner names them for the platform in use.
    struct SystemEvent {
        Platform::NotificationCenter* center = nullptr;
        std::string name;
    };

    /// Fired past the boundary, so the redraw already sees the new minute or day.
    static constexpr double firePastBoundary = 0.1;
    static constexpr double timerTolerance = 0.5;

    LiveIconTicker(Platform::RunLoop& loop, Platform::Clock& clock, std::vector<SystemEvent> events);
    ~LiveIconTicker();
    LiveIconTicker(const LiveIconTicker&) = delete;
    LiveIconTicker& operator=(const LiveIconTicker&) = delete;

    /// The owner's redraw hook.
    std::function<void()> onTick;
    /// Read afresh for every schedule; by default the user's current calendar and the clock's now.
    std::function<LiveIconCalendar()> calendar = [] { return LiveIconCalendar::current(); };
    std::function<double()> now;

    /// Installs the system observers once; arms no timer.
    void start();
    /// Removes the observers, cancels the timer, clears both shown flags.
    void stop();
    /// Which live kinds are on screen now. An armed timer is left alone when nothing changed, so
    /// frequent bar updates do not keep pushing the tick back.
    void setShown(bool clock, bool calendar);

    /// The boundary the next tick waits for; none while nothing is shown.
    std::optional<double> nextFireDate(double from) const;

    bool clockShown() const { return clockShown_; }
    bool isTimerArmed() const { return timer_.isActive(); }
    bool isStarted() const { return !observers_.empty(); }

  private:
    void schedule();
    void systemEvent();

    Platform::RunLoop& loop_;
    std::vector<SystemEvent> events_;
    bool clockShown_ = false;
    bool calendarShown_ = false;
    Platform::ScopedCancellable timer_;
    std::vector<Platform::ObserverToken> observers_;
    Platform::Lifetime<LiveIconTicker> self_{this}; // weak handles of timers and observers point here
};
