#include "Engine/Icons/LiveIconTicker.h"

#include <algorithm>

#include "Engine/Icons/LiveIconSchedule.h"

LiveIconTicker::LiveIconTicker(Platform::RunLoop& loop, Platform::Clock& clock,
                               std::vector<SystemEvent> events)
    : now([&clock] { return clock.now(); }), loop_(loop), events_(std::move(events)),
      self_(std::make_shared<LiveIconTicker*>(this)) {}

LiveIconTicker::~LiveIconTicker() {
    timer_.cancel();
    observers_.clear();
}

void LiveIconTicker::start() {
    if (!observers_.empty()) return;
    const std::weak_ptr<LiveIconTicker*> weak = self_;
    for (const auto& event : events_) {
        if (!event.center) continue;
        observers_.push_back(
            event.center->observe(event.name, nullptr, [weak](const Platform::Notification&) {
                if (auto self = weak.lock()) (*self)->systemEvent();
            }));
    }
}

void LiveIconTicker::stop() {
    observers_.clear();
    timer_.cancel();
    timer_ = {};
    clockShown_ = false;
    calendarShown_ = false;
}

void LiveIconTicker::setShown(bool clock, bool calendar) {
    const bool changed = clock != clockShown_ || calendar != calendarShown_;
    if (!changed && (isTimerArmed() || !(clock || calendar))) return;
    clockShown_ = clock;
    calendarShown_ = calendar;
    schedule();
}

std::optional<double> LiveIconTicker::nextFireDate(double from) const {
    if (clockShown_) return LiveIconSchedule::nextMinute(from, calendar());
    if (calendarShown_) return LiveIconSchedule::nextDay(from, calendar());
    return std::nullopt;
}

void LiveIconTicker::schedule() {
    timer_.cancel();
    timer_ = {};
    const double current = now();
    const auto next = nextFireDate(current);
    if (!next) return;
    const double delay = std::max(0.0, *next + firePastBoundary - current);
    const std::weak_ptr<LiveIconTicker*> weak = self_;
    timer_ = loop_.timer(delay, timerTolerance, false, [weak] {
        LiveIconTicker* ticker = nullptr;
        if (auto self = weak.lock())
            ticker = *self;
        else
            return;
        ticker->timer_ = {};
        if (ticker->onTick) ticker->onTick();
        // The hook may have dropped the ticker, or re-armed it through setShown.
        if (weak.expired()) return;
        if (!ticker->timer_.isValid()) ticker->schedule();
    });
}

void LiveIconTicker::systemEvent() {
    if (!clockShown_ && !calendarShown_) return;
    schedule();
    if (onTick) onTick();
}
