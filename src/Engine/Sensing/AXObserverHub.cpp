/*
 * Keeps one watcher for an app in scope and turns its events into `onAppChanged` calls. `sync`
 * compares the running apps with the book and carries out the resulting plan; `attach` does the
 * Accessibility work on the queue and posts the outcome to the loop, where `attachFinished` keeps
 * or discards the watcher. The maps and sets of the hub stay on the main thread, while a watcher's
 * registrations change on the queue.
 */
#include "Engine/Sensing/AXObserverHub.h"

#include "Engine/Sensing/AppWatcher.h"
#include "Engine/Sensing/AppWatcherRegistry.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Platform/Workspace.h"

using Platform::ActivationPolicy;
using Platform::AXElement;
namespace AXName = Platform::AXName;

AXObserverHub::AXObserverHub(Platform::RunLoop& loop, Platform::SerialQueue& queue, Platform::Clock& clock,
                             Platform::Workspace& workspace, Platform::Accessibility& accessibility,
                             std::function<bool()> isAllowed)
    : loop_(loop), queue_(queue), clock_(clock), workspace_(workspace), accessibility_(accessibility),
      isAllowed_(std::move(isAllowed)), ownPID_(workspace.ownProcessID()),
      registry_(std::make_shared<AppWatcherRegistry>()) {}

AXObserverHub::~AXObserverHub() {
    stop();
    // From here on the weak references give null, so an attach result still on its way discards
    // its watcher instead of touching a destroyed hub.
    life_.end();
}

void AXObserverHub::start(bool allApps) {
    // An unset scope equals neither value, so the first start, or one after `stop`, always goes
    // on. A changed scope keeps the workspace observers and only syncs again.
    if (allApps_ == allApps) return;
    allApps_ = allApps;
    if (tokens_.empty()) {
        auto resyncOnChange = [weak = life_.weak()](const Platform::Notification&) {
            if (auto* self = weak.get()) self->sync(false);
        };
        auto& center = workspace_.notificationCenter();
        tokens_.push_back(center.observe(Platform::Workspace::didLaunchApplication, nullptr, resyncOnChange));
        tokens_.push_back(
            center.observe(Platform::Workspace::didTerminateApplication, nullptr, resyncOnChange));
    }
    sync(true);
}

void AXObserverHub::sync(bool quiet) {
    if (!allApps_) return;
    std::set<int32_t> wanted;
    for (const auto& app : workspace_.runningApplications()) {
        if (app.isTerminated || app.pid == ownPID_) continue;
        // The wide scope takes in accessory apps and leaves out prohibited ones; the narrow scope
        // takes regular apps only.
        const bool inScope = *allApps_ ? app.activationPolicy != ActivationPolicy::prohibited
                                       : app.activationPolicy == ActivationPolicy::regular;
        if (inScope) wanted.insert(app.pid);
    }
    // Worked out before `plan` is given the new set, while the book still holds the previous one.
    std::vector<int32_t> newlyWanted;
    for (const int32_t pid : wanted)
        if (!book_.wanted.count(pid)) newlyWanted.push_back(pid);

    const auto plan = book_.plan(wanted, clock_.uptime());
    for (const int32_t pid : plan.detachPIDs) {
        const auto it = watchers_.find(pid);
        if (it == watchers_.end()) continue;
        auto watcher = std::move(it->second);
        watchers_.erase(it);
        discard(watcher, queue_, registry_);
    }
    // Silences only the second report, the one on a successful attachment; the report for newly
    // wanted apps below is made even when quiet.
    if (quiet) quietPIDs_.insert(plan.attachPIDs.begin(), plan.attachPIDs.end());
    for (const int32_t pid : plan.attachPIDs)
        attach(pid);
    // Every app entering the scope is reported at once, before its observer exists.
    for (const int32_t pid : newlyWanted)
        if (onAppChanged) onAppChanged(pid);
}

void AXObserverHub::attach(int32_t pid) {
    const auto weak = life_.weak();
    auto watcher =
        std::make_shared<AppWatcher>(pid, accessibility_, isAllowed_,
                                     [weak](int32_t p, const std::string& name, const AXElement& element) {
                                         if (auto* self = weak.get()) self->notification(p, name, element);
                                     });
    // Entered before the outcome is known, so that `attachFinished` can tell whether this watcher
    // is still the current one for its process.
    watchers_[pid] = watcher;
    // The result finds its way back even when the hub is gone by then: the watcher must still be
    // discarded, and the queue and registry outlive the hub for that.
    auto* loop = &loop_;
    auto* queue = &queue_;
    auto registry = registry_;
    queue_.async([watcher, weak, loop, queue, registry] {
        const bool ok = watcher->attach();
        // Registered on the queue straight after attaching, so a scan that runs there next can
        // already use the watcher.
        if (ok) registry->set(watcher->pid, watcher);
        loop->post([watcher, weak, ok, queue, registry] {
            if (auto* self = weak.get())
                self->attachFinished(watcher, ok);
            else
                discard(watcher, *queue, registry);
        });
    });
}

void AXObserverHub::attachFinished(const std::shared_ptr<AppWatcher>& watcher, bool success) {
    const auto it = watchers_.find(watcher->pid);
    // The watcher itself is compared, not just the process id. If it was detached and a new one
    // attached for the same process meanwhile, the late result must not change the book or remove
    // the newcomer; only the old watcher is discarded.
    if (it != watchers_.end() && it->second == watcher) {
        const bool attached = book_.attachFinished(watcher->pid, success, clock_.uptime());
        if (attached && watcher->observer) {
            watcher->observer->setScheduled(true);
            const bool wasQuiet = quietPIDs_.erase(watcher->pid) > 0;
            // Reported a second time because window events between the first report and this
            // moment had no scheduled observer to deliver them. The quiet mark is used up here, so
            // it silences one attachment only.
            if (!wasQuiet && onAppChanged) onAppChanged(watcher->pid);
            return;
        }
        quietPIDs_.erase(watcher->pid);
        watchers_.erase(it);
    }
    discard(watcher, queue_, registry_);
}

void AXObserverHub::discard(const std::shared_ptr<AppWatcher>& watcher, Platform::SerialQueue& queue,
                            const std::shared_ptr<AppWatcherRegistry>& registry) {
    // Unscheduled first, on the main thread: no event can reach the watcher once it is released.
    if (watcher->observer) watcher->observer->setScheduled(false);
    // Runs on the serial queue, after any registration work already waiting there. `removeIfSame`
    // gets the pointer as well, so a newer watcher registered under the same process id stays.
    queue.async([watcher, registry] {
        registry->removeIfSame(watcher->pid, watcher.get());
        watcher->registered.clear();
        watcher->observer.reset();
    });
}

void AXObserverHub::stop() {
    tokens_.clear();
    for (auto& [pid, watcher] : watchers_) {
        // A watcher still attaching is left to its result, which finds no entry and discards it.
        if (book_.attached.count(pid)) discard(watcher, queue_, registry_);
    }
    watchers_.clear();
    quietPIDs_.clear();
    book_ = ObserverBook{};
    // With no scope set, `sync` returns at once, so a resync after `stop` attaches nothing until
    // the next `start`.
    allApps_.reset();
}

void AXObserverHub::notification(int32_t pid, const std::string& name, const AXElement& element) {
    if (const auto it = watchers_.find(pid); it != watchers_.end()) {
        // The queued work holds its own reference, so the watcher outlives a removal from the map
        // before that work runs.
        auto watcher = it->second;
        if (name == AXName::windowCreated) {
            queue_.async([watcher, element] { watcher->registerWindow(element); });
        } else if (name == AXName::elementDestroyed) {
            queue_.async([watcher, element] { watcher->registered.erase(element); });
        }
    }
    // Reported without waiting for the queued work, and also when the process no longer has a
    // watcher entry.
    if (onAppChanged) onAppChanged(pid);
}
