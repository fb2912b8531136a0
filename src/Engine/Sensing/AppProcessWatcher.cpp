/*
 * Keeps one exit subscription per process of a regular app and groups the pids by bundle ID, so
 * that the exit of a bundle's last pid can be reported. Pids enter through `add`, fed by the
 * workspace list in `reconcile` or by a single launch, and leave through `exited`. The maps for
 * bundle, handle and serial hold the same pids and change together. Until `start` has run,
 * `reconcile` and `launched` do nothing.
 */
#include "Engine/Sensing/AppProcessWatcher.h"

AppProcessWatcher::AppProcessWatcher(std::optional<std::string> ownBundleID, ProcessList list,
                                     SourceMaker makeSource)
    : ownBundleID_(std::move(ownBundleID)), list_(std::move(list)), makeSource_(std::move(makeSource)) {}

AppProcessWatcher::~AppProcessWatcher() {
    stop();
}

AppProcessWatcher::SourceMaker AppProcessWatcher::systemSource(Platform::ProcessExitWatcher& exits) {
    return
        [&exits](int32_t pid, std::function<void()> onExit) { return exits.watch(pid, std::move(onExit)); };
}

void AppProcessWatcher::start() {
    if (started_) return;
    started_ = true;
    reconcile();
}

void AppProcessWatcher::stop() {
    // `lastSerial_` is not reset with the maps, so an exit callback from before a stop can't match
    // a subscription made after a restart.
    for (auto& [pid, handle] : handles_)
        handle->cancel();
    handles_.clear();
    serialByPid_.clear();
    pidsByBundle_.clear();
    bundleByPid_.clear();
    exitedPids_.clear();
    started_ = false;
}

void AppProcessWatcher::reconcile() {
    if (!started_) return;
    const auto listed = list_ ? list_() : std::vector<WatchedProcessInfo>{};
    std::set<int32_t> listedPids;
    for (const auto& info : listed)
        listedPids.insert(info.pid);
    // A pid the workspace no longer lists may come back as a new process: forget that it exited.
    std::erase_if(exitedPids_, [&](int32_t pid) { return !listedPids.count(pid); });
    for (const auto& info : listed)
        add(info);
}

void AppProcessWatcher::launched(const WatchedProcessInfo& info) {
    if (!started_) return;
    auto tracked = bundleByPid_.find(info.pid);
    // Example: pid 40 is tracked for bundle A and a launch reports pid 40 for bundle B, or with no
    // bundle ID. The old entry is then retired under its current serial, which may report A as
    // closed.
    if (tracked != bundleByPid_.end() && info.bundleID != tracked->second) {
        // The pid was reused by another app before the old process's exit arrived: that one is gone.
        exited(info.pid, serialByPid_[info.pid]);
    }
    // Has to come after the `exited` call above, which puts the pid into this set; `add` would
    // otherwise ignore the new process.
    exitedPids_.erase(info.pid); // the pid now belongs to a new process
    // No exit callback will come for a process that ended before it could be watched, so its
    // closing is reported here.
    if (add(info) == AddResult::gone) closedIfLast(info.bundleID);
}

std::set<std::string> AppProcessWatcher::runningBundleIDs() {
    reconcile();
    std::set<std::string> result;
    for (const auto& [bundleID, pids] : pidsByBundle_)
        result.insert(bundleID);
    return result;
}

AppProcessWatcher::AddResult AppProcessWatcher::add(const WatchedProcessInfo& info) {
    if (!info.bundleID || info.bundleID->empty() || !info.isRegular) return AddResult::ignored;
    if (ownBundleID_ && *ownBundleID_ == *info.bundleID) return AddResult::ignored;
    if (bundleByPid_.count(info.pid) || exitedPids_.count(info.pid)) return AddResult::ignored;

    const int32_t pid = info.pid;
    const uint64_t serial = ++lastSerial_;
    auto handle = makeSource_ ? makeSource_(pid,
                                            [weak = life_.weak(), pid, serial] {
                                                if (auto* self = weak.get()) self->exited(pid, serial);
                                            })
                              : nullptr;
    if (!handle) {
        // Remembered so that later reconciles don't try again while the workspace still lists the
        // dead pid.
        exitedPids_.insert(pid);
        return AddResult::gone;
    }
    handles_[pid] = std::move(handle);
    serialByPid_[pid] = serial;
    bundleByPid_[pid] = *info.bundleID;
    pidsByBundle_[*info.bundleID].insert(pid);
    return AddResult::watching;
}

void AppProcessWatcher::exited(int32_t pid, uint64_t serial) {
    auto it = bundleByPid_.find(pid);
    // Stopped, already handled, or the exit of an earlier process that had this pid.
    if (it == bundleByPid_.end() || serialByPid_[pid] != serial) return;
    serialByPid_.erase(pid);
    // Copied, because erasing the entry destroys the string that is still needed below.
    const std::string bundleID = it->second;
    bundleByPid_.erase(it);
    if (auto h = handles_.find(pid); h != handles_.end()) {
        // Taken out of the map first, so the handle stays alive through `cancel` and the map no
        // longer holds it by then.
        auto handle = std::move(h->second);
        handles_.erase(h);
        handle->cancel();
    }
    exitedPids_.insert(pid);

    auto& pids = pidsByBundle_[bundleID];
    pids.erase(pid);
    if (pids.empty()) {
        // Empty sets are not kept, since `runningBundleIDs` reports each key as running. The key
        // goes before the callback, which therefore sees the app as closed.
        pidsByBundle_.erase(bundleID);
        if (onAppClosed) onAppClosed(bundleID);
    }
}

void AppProcessWatcher::closedIfLast(const std::optional<std::string>& bundleID) {
    if (!bundleID || pidsByBundle_.count(*bundleID)) return;
    if (onAppClosed) onAppClosed(*bundleID);
}
