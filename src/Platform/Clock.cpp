/*
 * Reads the standard clocks as fractional seconds. The steady clock's starting point is
 * unspecified, so only differences between uptimes carry meaning, while `now` can jump when the
 * system time is set.
 */
#include "Platform/Clock.h"

#include <chrono>

namespace Platform {

double SystemClock::uptime() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

} // namespace Platform
