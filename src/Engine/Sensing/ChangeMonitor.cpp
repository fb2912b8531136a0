/*
 * Timer ticks, notifications and owner calls all end in `poll()`, which takes a snapshot, reduces
 * it to its relevant part and compares that with the previous one to decide whether the handler
 * runs. The timer is one-shot: its callback polls and then arms the next tick through
 * `scheduleNext()`, which picks the interval from the time of the last activity. Callbacks reach
 * the monitor through weak references, because a handler may release it in the middle of a poll.
 */
#include "Engine/Sensing/ChangeMonitor.h"

#include "Platform/Screens.h"
#include "Platform/Workspace.h"

ChangeMonitor::ChangeMonitor(Platform::RunLoop& loop, Platform::Clock& clock,
                             Platform::NotificationCenter& appCenter,
                             Platform::NotificationCenter& workspaceCenter, SnapshotMaker makeSnapshot,
                             Handler handler)
    : loop_(loop), clock_(clock), appCenter_(appCenter), workspaceCenter_(workspaceCenter),
      makeSnapshot_(std::move(makeSnapshot)), handler_(std::move(handler)), lastActivity_(clock.uptime()) {}

// A handler may release the monitor from inside a poll; the callers on the stack then see null
// through their weak references.
ChangeMonitor::~ChangeMonitor() = default;

void ChangeMonitor::start() {
    // Dropping the old observers and timer first keeps a second start from delivering each
    // notification twice.
    stop();
    auto on = [weak = life_.weak()](void (ChangeMonitor::*handler)()) {
        return [weak, handler](const Platform::Notification&) {
            if (auto* self = weak.get()) (self->*handler)();
        };
    };
    observers_.push_back(appCenter_.observe(Platform::Screens::didChangeScreenParameters, nullptr,
                                            on(&ChangeMonitor::onScreensChanged)));
    for (const char* name :
         {Platform::Workspace::didLaunchApplication, Platform::Workspace::didTerminateApplication,
          Platform::Workspace::didActivateApplication})
        observers_.push_back(workspaceCenter_.observe(name, nullptr, on(&ChangeMonitor::onAppEvent)));
    observers_.push_back(workspaceCenter_.observe(Platform::Workspace::activeSpaceDidChange, nullptr,
                                                  on(&ChangeMonitor::onSpaceChanged)));
    lastActivity_ = clock_.uptime();
    started_ = true;
    scheduleNext();
}

void ChangeMonitor::stop() {
    observers_.clear();
    started_ = false;
    timer_.cancel();
}

void ChangeMonitor::scheduleNext() {
    const double now = clock_.uptime();
    const bool idle = now - lastActivity_ >= idleAfter;
    // Quiet also waits for the last handled look, so it can come later than idle. With activity
    // last noted at 100 s and the handler last run at 120 s, ticks slow down from 130 s but quiet
    // is told at the first tick from 150 s on.
    const bool quiet = !quietTold_ && now - std::max(lastActivity_, lastHandled_) >= idleAfter;
    if (quiet) quietTold_ = true;
    currentInterval_ = idle ? idleInterval : activeInterval;
    timer_ =
        loop_.timer(currentInterval_, idle ? idleTolerance : activeTolerance, false, [weak = life_.weak()] {
            auto* self = weak.get();
            if (!self) return;
            self->poll(false, false);
            // The handler may have stopped or released the monitor; then nothing is armed.
            if (weak.get() && self->isStarted()) self->scheduleNext();
        });
    // Called after the next timer is armed, so that a `stop()` from the callback cancels that
    // timer instead of being undone by it.
    if (quiet && onQuiet) onQuiet();
}

void ChangeMonitor::onScreensChanged() {
    noteActivity();
    poll(true, true);
}

void ChangeMonitor::onAppEvent() {
    noteActivity();
    refresh();
}

void ChangeMonitor::onSpaceChanged() {
    noteActivity();
    // Windows of the new Space may reach the window list late; one more look catches them.
    loop_.postAfter(secondSpacePoll, [weak = life_.weak()] {
        // `stop()` does not cancel this delayed call, so it has to check for itself that the
        // monitor is still running.
        auto* self = weak.get();
        if (self && self->isStarted()) self->poll(true, false);
    });
    poll(true, false);
}

bool ChangeMonitor::noteActivity() {
    lastActivity_ = clock_.uptime();
    quietTold_ = false;
    // At the active interval the pending tick is left alone: re-arming on every event would push
    // it back each time, and steady activity could hold it off indefinitely.
    if (!isStarted() || currentInterval_ == activeInterval) return false;
    scheduleNext();
    return true;
}

void ChangeMonitor::noteWork() {
    lastHandled_ = clock_.uptime();
    quietTold_ = false;
}

void ChangeMonitor::refresh() {
    lastSignature.reset();
    poll(false, false);
}

void ChangeMonitor::wake() {
    if (noteActivity()) refresh();
}

void ChangeMonitor::poll(bool force, bool screensChanged) {
    // A refresh, or the first look, has no signature to compare: the look's own is kept after it.
    const bool signatureAfter = !force && quickSignature && !lastSignature && lookSignature;
    if (force) {
        // A forced look leaves no signature behind, so the next unforced poll takes a full look
        // too.
        lastSignature.reset();
    } else if (quickSignature && !signatureAfter) {
        const int64_t signature = quickSignature();
        const double now = clock_.uptime();
        // After a full look at 100 s with an unchanged signature, a poll at 109 s is skipped and
        // one at 110 s looks in full.
        if (lastSignature && *lastSignature == signature && now - lastFullLook_ < longestSkip) {
            if (afterPoll) afterPoll();
            return;
        }
        // This signature was taken before the snapshot, so a change that lands between the two
        // makes the next signature differ and costs an extra look rather than being missed.
        lastSignature = signature;
    }
    lastFullLook_ = clock_.uptime();
    WindowSnapshot snapshot = makeSnapshot_ ? makeSnapshot_() : WindowSnapshot{};
    if (signatureAfter) lastSignature = lookSignature();
    auto relevant = SnapshotChange::relevant(snapshot);
    const bool changed = !lastRelevant_ || *lastRelevant_ != relevant;
    // Stored before the handler runs, so a poll made from inside the handler compares against this
    // look.
    lastRelevant_ = std::move(relevant);
    if ((force || changed) && handler_) {
        lastHandled_ = clock_.uptime();
        quietTold_ = false;
        const auto weak = life_.weak();
        handler_(snapshot, screensChanged);
        if (!weak.get()) return; // released by its own handler
    }
    if (lookDone) lookDone(std::move(snapshot));
    if (afterPoll) afterPoll();
}
