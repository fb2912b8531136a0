/*
 * Setting the wall time leaves uptime alone and tells each active observer the old and new values,
 * synchronously and after the change.
 */
#include "Platform/Doubles/VirtualClock.h"

namespace Platform {

void VirtualClock::setNow(double now) {
    const double before = now_;
    now_ = now;
    const auto observers = *wallObservers_; // a copy: an observer may let go of its token
    for (const auto& o : observers)
        if (o.link->active) o.call(before, now);
}

ObserverToken VirtualClock::observeWallClockSet(std::function<void(double before, double after)> observer) {
    auto link = std::make_shared<ObserverLink>();
    wallObservers_->push_back({link, std::move(observer)});
    // Both references are weak: the link owns this closure, so a strong reference back to it would
    // keep the link alive forever.
    link->detach = [list = std::weak_ptr<std::vector<WallClockObserver>>(wallObservers_),
                    weak = std::weak_ptr<ObserverLink>(link)] {
        auto l = list.lock();
        auto me = weak.lock();
        if (!l) return;
        std::erase_if(*l, [&](const WallClockObserver& o) { return o.link == me; });
    };
    return ObserverToken(link);
}

} // namespace Platform
