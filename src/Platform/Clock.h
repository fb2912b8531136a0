#pragma once

namespace Platform {

/// Time as the system sees it. Uptime is monotonic and is what timers and pulses measure;
/// `now` is wall-clock time (seconds since 1970) for dates that are stored or shown.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double uptime() const = 0;
    virtual double now() const = 0;
};

/// The real clock of the machine.
class SystemClock final : public Clock {
  public:
    double uptime() const override;
    double now() const override;
    static SystemClock& shared();
};

} // namespace Platform
