/*
 * Keeps a per-app cache of minimized windows and merges it into each snapshot while scans refresh
 * it in the background. A look enters through `apply`, which records the visible windows, lets
 * `scheduleScans` decide whether to scan, and builds the list from what is already known. `begin`
 * hands a scan to the executor; `finish` merges the result, prunes the memory and starts what was
 * queued meanwhile, so one scan runs at a time. Windows minimized by this system are listed from
 * `own_` to bridge the gap until a scan finds them.
 */
#include "Engine/Sensing/MinimizedWindowFinder.h"

#include <unordered_set>

#include "Engine/Rules/DisplayAssignment.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Platform/Workspace.h"

namespace {

constexpr double fullScanInterval = 30.0;          // with an observer source reporting window events
constexpr double fullScanIntervalUnobserved = 2.0; // without one, polling is all there is
constexpr double ownMinimizedGrace = 3.0;          // an own minimize not confirmed by then is dropped
constexpr std::size_t memoryLimitWhileDisabled = 4000;
// Dates are large numbers of seconds; sums of decimal steps on them must still reach "exactly 3 s".
constexpr double dateSlack = 1e-6;

} // namespace

MinimizedWindowFinder::MinimizedWindowFinder(Platform::RunLoop& loop, Platform::Clock& clock,
                                             Platform::Workspace& workspace,
                                             Platform::Accessibility* accessibility, Options options)
    : clock_(clock) {
    // Both this and `isTrusted` default to false, so a finder without these two closures never
    // scans.
    isEnabled_ = options.isEnabled ? std::move(options.isEnabled) : [] { return false; };
    normalAppsOnly_ = options.normalAppsOnly ? std::move(options.normalAppsOnly) : [] { return true; };
    onlyRealWindows_ = options.onlyRealWindows ? std::move(options.onlyRealWindows) : [] { return true; };
    isTrusted_ = options.isTrusted ? std::move(options.isTrusted) : [] { return false; };
    isRunning_ = options.isRunning ? std::move(options.isRunning) : [&workspace](int32_t pid) {
        const auto app = workspace.runningApplication(pid);
        return app && !app->isTerminated;
    };
    executor_ = options.executor ? std::move(options.executor) : backgroundExecutor(loop);
    if (options.scanner) {
        scanner_ = std::move(options.scanner);
    } else if (accessibility) {
        // Each scan's work carries a copy of this closure and may still run after the finder is
        // gone, so it captures no `this`. The workspace and the Accessibility object are held by
        // reference and must outlive it. `isTrusted_` is copied here and therefore has to be set
        // above.
        scanner_ = [&workspace, accessibility, registry = options.registry, isTrusted = isTrusted_](
                       bool allApps, bool onlyReal, const std::optional<std::set<int32_t>>& pids) {
            return liveScan(workspace, *accessibility, registry.get(), allApps, onlyReal, pids, isTrusted);
        };
    } else {
        scanner_ = [](bool, bool, const std::optional<std::set<int32_t>>&) { return std::vector<Scanned>{}; };
    }
    observers_ = std::move(options.observers);

    const auto weak = life_.weak();
    if (observers_) {
        observers_->onAppChanged = [weak](int32_t pid) {
            auto* self = weak.get();
            if (!self) return;
            auto& finder = *self;
            if (finder.isEnabled_() && finder.isTrusted_()) finder.requestApps({pid});
        };
    }
    spaceToken_ = workspace.notificationCenter().observe(Platform::Workspace::activeSpaceDidChange, nullptr,
                                                         [weak](const Platform::Notification&) {
                                                             if (auto* self = weak.get())
                                                                 self->spaceChanged_ = true;
                                                         });
}

MinimizedWindowFinder::~MinimizedWindowFinder() {
    spaceToken_.reset();
    // Completions still under way find the lifetime ended and do nothing. The observer source is
    // shared and may live on, so its hook is cleared as well.
    life_.end();
    if (observers_) {
        observers_->onAppChanged = nullptr;
        observers_->stop();
    }
}

Platform::SerialQueue& MinimizedWindowFinder::scanQueue(Platform::RunLoop& loop) {
    return loop.queue(scanQueueName);
}

MinimizedWindowFinder::Executor MinimizedWindowFinder::backgroundExecutor(Platform::RunLoop& loop) {
    return [&loop](Work work, Completion completion) {
        scanQueue(loop).async([&loop, work = std::move(work), completion = std::move(completion)]() mutable {
            auto result = work();
            loop.post([completion = std::move(completion), result = std::move(result)]() mutable {
                completion(std::move(result));
            });
        });
    };
}

bool MinimizedWindowFinder::enabledAndTrusted() const {
    return isEnabled_() && isTrusted_();
}

MinimizedWindowFinder::ScanKey MinimizedWindowFinder::currentKey() const {
    const bool allApps = !normalAppsOnly_();
    return ScanKey{allApps, onlyRealWindows_()};
}

WindowSnapshot MinimizedWindowFinder::apply(WindowSnapshot snapshot, double now) {
    // The lists kept between looks are refilled in place: a look allocates none of them anew.
    std::swap(previousVisible_, lastVisible_);
    // After the swap this holds the list from two looks ago.
    lastVisible_.clear();
    visibleIDs_.clear();
    for (const auto& w : snapshot.windows) {
        lastVisible_.push_back({w.windowID, w.ownerPID});
        visibleIDs_.push_back(w.windowID);
    }
    // Visible windows are remembered even while disabled, which is why `forgetWhileDisabled` has
    // to limit the memory.
    memory_.observeVisible(snapshot.windows);

    // Taken and cleared before the enabled check, so one Space change counts for one look, even a
    // disabled one.
    const bool spaceChanged = spaceChanged_;
    spaceChanged_ = false;

    if (!enabledAndTrusted()) {
        forgetWhileDisabled(visibleIDs_);
        return snapshot;
    }

    scheduleScans(previousVisible_, visibleIDs_, spaceChanged, now);

    // Has to come before `minimizedList`, which does not test own entries against the screen. An
    // entry noted at 100.0 goes at the look at 103.0, even if rounding makes the difference
    // 2.9999999.
    std::erase_if(own_, [&](const auto& entry) {
        return memory_.isOnScreen(entry.first) || now - entry.second.since >= ownMinimizedGrace - dateSlack;
    });

    snapshot.minimizedWindows = minimizedList(snapshot);
    return snapshot;
}

void MinimizedWindowFinder::forgetWhileDisabled(const std::vector<uint32_t>& visibleIDs) {
    if (observers_) observers_->stop();
    cachedByPID_.clear();
    cachedKey_.reset();
    requestedKey_.reset();
    // Without a last scan, the first look after enabling finds a full scan due. `inFlight_` is
    // left alone, since a running scan still reports to `finish`.
    lastScan_.reset();
    own_.clear();
    ownRescan_.clear();
    pendingApps_.clear();
    vanished_.handled.clear();
    pendingFull_ = false;
    // Up to this size the memory stays, so last displays and the restore order survive a disabled
    // phase.
    if (memory_.size() > memoryLimitWhileDisabled)
        memory_.prune(std::unordered_set<uint32_t>(visibleIDs.begin(), visibleIDs.end()));
}

void MinimizedWindowFinder::scheduleScans(const std::vector<VanishedWindowTracker::Listed>& previous,
                                          const std::vector<uint32_t>& visibleIDs, bool spaceChanged,
                                          double now) {
    const ScanKey key = currentKey();
    if (observers_) observers_->start(key.allApps);
    // `requestedKey_` belongs to the last full scan started, `cachedKey_` to the last one merged.
    // Comparing with the former keeps a slow first scan from counting as due at every look.
    const bool keyUnchanged = requestedKey_ && *requestedKey_ == key;
    // A cache read under other settings is emptied at once, so windows the new settings exclude
    // are not listed while the new scan runs.
    if (!cachedKey_ || *cachedKey_ != key) cachedByPID_.clear();

    const std::set<int32_t> vanishedOwners = vanished_.owners(previous, visibleIDs, isRunning_, spaceChanged);

    const double interval = observers_ ? fullScanInterval : fullScanIntervalUnobserved;
    // With observers and a last full scan at 100, a look at 129 finds none due and one at 130
    // does; without observers it is due at 102.
    const bool fullDue = !lastScan_ || !keyUnchanged || now - *lastScan_ >= interval - dateSlack;
    const bool pendingWork = !vanishedOwners.empty() || !ownRescan_.empty();
    if (fullDue) {
        // The periodic full scan is also when failed observer attachments are retried.
        if (lastScan_ && observers_ && keyUnchanged) observers_->resync();
        // The full scan covers these apps too. If a scan is already running, `pendingWork`,
        // computed before this clear, queues another one, so the request is not lost.
        ownRescan_.clear();
        startFullScan(key, now, pendingWork);
    } else if (pendingWork) {
        std::set<int32_t> apps = vanishedOwners;
        apps.insert(ownRescan_.begin(), ownRescan_.end());
        ownRescan_.clear();
        requestApps(apps);
    }
}

std::vector<MinimizedWindowInfo> MinimizedWindowFinder::minimizedList(const WindowSnapshot& snapshot) const {
    std::vector<DisplayAssignment::DisplayRect> pairs;
    std::set<uint32_t> displayIDs;
    for (const auto& d : snapshot.displays) {
        pairs.push_back({d.displayID, d.bounds});
        displayIDs.insert(d.displayID);
    }
    auto orderOf = [&](uint32_t id) { return memory_.minimizedOrder(id); };

    std::vector<MinimizedWindowInfo> minimized;
    std::unordered_set<uint32_t> listed;
    for (const auto& [pid, windows] : cachedByPID_) {
        for (const auto& s : windows) {
            if (memory_.isOnScreen(s.windowID)) continue;
            std::optional<uint32_t> display;
            // The display the window was last seen on wins while it is still connected; otherwise
            // a non-empty frame decides. A window that gets no display either way is left out.
            if (const auto seen = memory_.lastSeen(s.windowID); seen && displayIDs.count(seen->display))
                display = seen->display;
            else if (s.frame && s.frame->width > 0 && s.frame->height > 0)
                display = DisplayAssignment::display(*s.frame, pairs);
            if (!display) continue;
            listed.insert(s.windowID);
            minimized.push_back(MinimizedWindowInfo{s.windowID, s.pid, s.ownerName, s.bundleID, s.title,
                                                    s.frame, *display, orderOf(s.windowID)});
        }
    }
    for (const auto& [id, entry] : own_) {
        // `listed` holds only windows that got a display above, so a scanned window without one
        // can still appear through its own entry, and no id from `own_` is added twice.
        if (listed.count(id)) continue;
        const auto& s = entry.scanned;
        minimized.push_back(MinimizedWindowInfo{s.windowID, s.pid, s.ownerName, s.bundleID, s.title, s.frame,
                                                entry.display, orderOf(id)});
    }
    return minimized;
}

void MinimizedWindowFinder::noteMinimized(const WindowInfo& window, double now) {
    if (!isEnabled_()) return;
    // Noting the same window again replaces the entry and restarts its grace time.
    own_[window.windowID] = OwnMinimized{Scanned{window.windowID, window.ownerPID, window.ownerName,
                                                 window.bundleID, window.title, window.frame},
                                         window.displayID, now};
    memory_.observeMinimized({window.windowID});
    // Only recorded here; the scan is requested by the next look that finds the finder enabled and
    // trusted.
    ownRescan_.insert(window.ownerPID);
}

void MinimizedWindowFinder::startFullScan(const ScanKey& key, double now, bool queueIfBusy) {
    if (!inFlight_) {
        // The interval counts from the start of a scan: with 30 s, one that takes 5 s is followed
        // by the next 25 s after its end.
        lastScan_ = now;
        requestedKey_ = key;
        begin(Job::all(), key);
    } else if (queueIfBusy) {
        // The running scan may have read the affected apps too early, so a full one follows it.
        pendingFull_ = true;
    }
    // Busy and nothing waiting: `lastScan` stays, so the next look finds the scan due again.
}

void MinimizedWindowFinder::requestApps(const std::set<int32_t>& pids) {
    if (pids.empty()) return;
    if (!inFlight_) {
        begin(Job::apps(pids), currentKey());
    } else {
        // Requests made during a scan gather in one set, so an app named several times is scanned
        // once afterwards.
        pendingApps_.insert(pids.begin(), pids.end());
    }
}

void MinimizedWindowFinder::begin(Job job, const ScanKey& key) {
    // Set before the executor is called: one that completes synchronously runs `finish` inside
    // this call, and setting the flag afterwards would leave it stuck at true.
    inFlight_ = true;
    // An absent set stands for all apps.
    std::optional<std::set<int32_t>> pids;
    if (!job.full) pids = job.pids;
    // Captures copies only, because the work may run on another thread while the finder changes.
    Work work = [scanner = scanner_, key, pids] { return scanner(key.allApps, key.onlyReal, pids); };
    executor_(std::move(work), [weak = life_.weak(), job = std::move(job), key](std::vector<Scanned> result) {
        if (auto* self = weak.get()) self->finish(std::move(result), job, key);
    });
}

void MinimizedWindowFinder::finish(std::vector<Scanned> result, const Job& job, const ScanKey& key) {
    // Cleared first, because a follow-up `begin` below sets it again; clearing it at the end would
    // hide that new scan.
    inFlight_ = false;
    const bool enabled = enabledAndTrusted();
    if (enabled && key == currentKey()) {
        if (job.full) {
            cachedByPID_.clear();
            cachedKey_ = key;
        } else {
            // Erased by the pids asked for, not by those in the result: an app with no minimized
            // windows left returns nothing and would otherwise keep its old entries.
            for (const int32_t pid : job.pids)
                cachedByPID_.erase(pid);
        }
        std::vector<uint32_t> ids;
        ids.reserve(result.size());
        for (auto& s : result) {
            ids.push_back(s.windowID);
            cachedByPID_[s.pid].push_back(std::move(s));
        }
        memory_.observeMinimized(ids);
        vanished_.confirmMinimized(ids);
        vanished_.prune(isRunning_);

        // Collects the windows whose memory is still needed, since pruning forgets the rest.
        // Another source of listed windows would have to be added here, or its entries lose their
        // last display and order.
        std::unordered_set<uint32_t> keep;
        for (const auto& w : lastVisible_)
            keep.insert(w.windowID);
        for (const auto& [pid, windows] : cachedByPID_)
            for (const auto& s : windows)
                keep.insert(s.windowID);
        for (const auto& [id, entry] : own_)
            keep.insert(id);
        // Windows that vanished and still wait for their app's scan keep their last look: a scan
        // that started before they were minimized cannot confirm them, and without the memory they
        // would lose their display and their place in the restore order.
        for (const auto& [id, pid] : vanished_.handled)
            keep.insert(id);
        memory_.prune(keep);
    } else if (enabled) {
        pendingFull_ = true; // the settings changed while the scan ran: its result is stale
    }

    // A full scan covers the queued apps as well, so they are dropped. It records its time and key
    // as `startFullScan` does, or the next look would find another one due.
    if (pendingFull_) {
        pendingFull_ = false;
        pendingApps_.clear();
        const ScanKey k = currentKey();
        lastScan_ = clock_.now();
        requestedKey_ = k;
        begin(Job::all(), k);
    } else if (!pendingApps_.empty()) {
        std::set<int32_t> apps = std::move(pendingApps_);
        // A moved-from set has no specified content, so it is emptied explicitly.
        pendingApps_.clear();
        begin(Job::apps(std::move(apps)), currentKey());
    }
    // Runs after any follow-up scan was started, so a handler may still see `isScanInFlight`
    // answer true.
    if (onScanFinished) onScanFinished();
}
