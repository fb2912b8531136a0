#include "Engine/Sensing/ChangeMonitor.h"

#include "Platform/Screens.h"
#include "Platform/Workspace.h"

ChangeMonitor::ChangeMonitor(Platform::RunLoop& loop, Platform::Clock& clock,
                             Platform::NotificationCenter& appCenter,
                             Platform::NotificationCenter& workspaceCenter, SnapshotMaker makeSnapshot,
                             Handler handler)
    : loop_(loop), clock_(clock), appCenter_(appCenter), workspaceCenter_(workspaceCenter),
      makeSnapshot_(std::move(makeSnapshot)), handler_(std::move(handler)), lastActivity_(clock.uptime()),
      self_(std::make_shared<ChangeMonitor*>(this)) {}

ChangeMonitor::~ChangeMonitor() {
    // A handler may release the monitor from inside a poll; the callers on the stack then see null.
    *self_ = nullptr;
    stop();
}

void ChangeMonitor::start() {
    stop();
    std::weak_ptr<ChangeMonitor*> weak = self_;
    auto on = [weak](void (ChangeMonitor::*handler)()) {
        return [weak, handler](const Platform::Notification&) {
            if (auto self = weak.lock(); self && *self) ((*self)->*handler)();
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
    scheduleNext();
}

void ChangeMonitor::stop() {
    observers_.clear();
    if (timer_) timer_->cancel();
    timer_.reset();
}

void ChangeMonitor::scheduleNext() {
    if (timer_) timer_->cancel();
    const bool idle = clock_.uptime() - lastActivity_ >= idleAfter;
    currentInterval_ = idle ? idleInterval : activeInterval;
    std::weak_ptr<ChangeMonitor*> weak = self_;
    timer_ = loop_.timer(currentInterval_, idle ? idleTolerance : activeTolerance, false, [weak] {
        auto self = weak.lock();
        if (!self || !*self) return;
        (*self)->poll(false, false);
        // The handler may have stopped or released the monitor; then nothing is armed.
        if (*self && (*self)->isStarted()) (*self)->scheduleNext();
    });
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
    std::weak_ptr<ChangeMonitor*> weak = self_;
    loop_.postAfter(secondSpacePoll, [weak] {
        auto self = weak.lock();
        if (self && *self && (*self)->isStarted()) (*self)->poll(true, false);
    });
    poll(true, false);
}

bool ChangeMonitor::noteActivity() {
    lastActivity_ = clock_.uptime();
    if (!isStarted() || currentInterval_ == activeInterval) return false;
    scheduleNext();
    return true;
}

void ChangeMonitor::refresh() {
    lastSignature.reset();
    poll(false, false);
}

void ChangeMonitor::wake() {
    if (noteActivity()) refresh();
}

void ChangeMonitor::poll(bool force, bool screensChanged) {
    if (force) {
        lastSignature.reset();
    } else if (quickSignature) {
        const int64_t signature = quickSignature();
        const double now = clock_.uptime();
        if (lastSignature && *lastSignature == signature && now - lastFullLook_ < longestSkip) {
            if (afterPoll) afterPoll();
            return;
        }
        lastSignature = signature;
    }
    lastFullLook_ = clock_.uptime();
    WindowSnapshot snapshot = makeSnapshot_ ? makeSnapshot_() : WindowSnapshot{};
    auto relevant = SnapshotChange::relevant(snapshot);
    const bool changed = !lastRelevant_ || *lastRelevant_ != relevant;
    lastRelevant_ = std::move(relevant);
    if ((force || changed) && handler_) {
        std::weak_ptr<ChangeMonitor*> weak = self_;
        handler_(snapshot, screensChanged);
        if (auto self = weak.lock(); !self || !*self) return; // released by its own handler
    }
    if (afterPoll) afterPoll();
}
