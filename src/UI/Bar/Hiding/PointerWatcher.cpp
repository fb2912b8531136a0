/*
 * Monitor events and the fallback timer only signal that the pointer may have moved. Both end in
 * report(), which reads the location itself and compares it with the last one. Their callbacks go
 * through a weak reference from life_, so one that runs after the watcher has gone finds nothing
 * to call.
 */
#include "UI/Bar/Hiding/PointerWatcher.h"

#include "Platform/Pointer.h"

PointerWatcher::PointerWatcher(Platform::Pointer& pointer, Platform::RunLoop& loop,
                               std::function<void(Point)> onMove)
    : pointer_(pointer), loop_(loop), onMove_(std::move(onMove)) {}

PointerWatcher::~PointerWatcher() {
    life_.end();
    stop();
}

void PointerWatcher::start() {
    if (isRunning_) return;
    isRunning_ = true;
    // A new run forgets the old location, so its first signal is reported even if the pointer has
    // not moved since stop().
    last_.reset();
    auto weak = life_.weak();
    auto handler = [weak](const Platform::PointerEvent&) {
        if (auto* self = weak.get()) self->report();
    };
    const auto mask = Platform::PointerEventMasks::movesAndDrags;
    globalMonitor_ = pointer_.addGlobalMonitor(mask, handler);
    localMonitor_ = pointer_.addLocalMonitor(mask, handler);
    globalMonitorInstalled_ = globalMonitor_->isActive();
    if (!globalMonitorInstalled_)
        fallbackTimer_ = loop_.timer(fallbackInterval, fallbackTolerance, true, [weak] {
            if (auto* self = weak.get()) self->report();
        });
}

void PointerWatcher::stop() {
    globalMonitor_.reset();
    localMonitor_.reset();
    globalMonitorInstalled_ = false;
    fallbackTimer_.cancel();
    isRunning_ = false;
}

void PointerWatcher::report() {
    if (!isRunning_) return;
    const Point p = pointer_.location();
    if (last_ && *last_ == p) return;
    // Stored before the call, so a hook that leads back into report() at the same location ends
    // there.
    last_ = p;
    if (onMove_) onMove_(p);
}
