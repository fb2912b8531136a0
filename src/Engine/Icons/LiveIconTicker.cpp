/*
 * Keeps one single-shot timer aimed at the next minute or day boundary and calls the owner's hook
 * when it fires or when a system event arrives. What is shown picks the boundary, and after each
 * tick the timer is armed again unless the hook already did so. Timers and observers reach the
 * ticker through weak handles, so a late callback finds nothing once it is gone.
 */
#include "Engine/Icons/LiveIconTicker.h"

#include <algorithm>

#include "Engine/Icons/LiveIconSchedule.h"

LiveIconTicker::LiveIconTicker(Platform::RunLoop& loop, Platform::Clock& clock,
                               std::vector<SystemEvent> events)
    : now([&clock] { return clock.now(); }), loop_(loop), events_(std::move(events)) {}

LiveIconTicker::~LiveIconTicker() {
    timer_.cancel();
    observers_.clear();
}

void LiveIconTicker::start() {
    if (!observers_.empty()) return;
    const auto weak = self_.weak();
    for (const auto& event : events_) {
        if (!event.center) continue;
        observers_.push_back(
            event.center->observe(event.name, nullptr, [weak](const Platform::Notification&) {
                if (auto* self = weak.get()) self->systemEvent();
            }));
    }
}

void LiveIconTicker::stop() {
    observers_.clear();
    timer_.cancel();
    clockShown_ = false;
    calendarShown_ = false;
}

void LiveIconTicker::setShown(bool clock, bool calendar) {
    const bool changed = clock != clockShown_ || calendar != calendarShown_;
    // Unchanged flags still go on to schedule when something is shown but no timer is armed.
    if (!changed && (isTimerArmed() || !(clock || calendar))) return;
    clockShown_ = clock;
    calendarShown_ = calendar;
    schedule();
}

std::optional<double> LiveIconTicker::nextFireDate(double from) const {
    // The clock goes first because a midnight is also a minute boundary, so its ticks serve the
    // calendar too.
    if (clockShown_) return LiveIconSchedule::nextMinute(from, calendar());
    if (calendarShown_) return LiveIconSchedule::nextDay(from, calendar());
    return std::nullopt;
}

void LiveIconTicker::schedule() {
    timer_.cancel();
    const double current = now();
    const auto next = nextFireDate(current);
    if (!next) return;
    // With the boundary at 60.0 and now at 59.5 the delay is 0.6 s; a boundary already past gives
    // 0.
    const double delay = std::max(0.0, *next + firePastBoundary - current);
    const auto weak = self_.weak();
    timer_ = loop_.timer(delay, timerTolerance, false, [weak] {
        LiveIconTicker* ticker = weak.get();
        if (!ticker) return;
        // The fired timer is let go before the hook runs, so an active timer afterwards is one the
        // hook armed.
        ticker->timer_ = {};
        if (ticker->onTick) ticker->onTick();
        // The hook may have dropped the ticker, or re-armed it through setShown.
        if (weak.expired()) return;
        if (!ticker->timer_.isActive()) ticker->schedule();
    });
}

void LiveIconTicker::systemEvent() {
    if (!clockShown_ && !calendarShown_) return;
    // Armed before the hook, since the hook may destroy the ticker and nothing may touch it
    // afterwards.
    schedule();
    if (onTick) onTick();
}
