#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/Lifetime.h"
#include "Engine/Rules/RunningAppTracker.h"
#include "Platform/ProcessExitWatcher.h"

namespace Platform {
class Workspace;
}

/// Watches the exit of every process of a running regular app, and reports through `onAppClosed` the
/// bundle ID of an app whose last tracked process has exited. Main thread only.
class AppProcessWatcher : public RunningAppTracker {
  public:
    using ProcessList = std::function<std::vector<WatchedProcessInfo>()>;
    /// Subscribes to a pid's exit; absent when the process is already gone.
    using SourceMaker = std::function<std::shared_ptr<Platform::ProcessExitHandle>(
        int32_t pid, std::function<void()> onExit)>;

    AppProcessWatcher(std::optional<std::string> ownBundleID, ProcessList list, SourceMaker makeSource);
    ~AppProcessWatcher();
    AppProcessWatcher(const AppProcessWatcher&) = delete;
    AppProcessWatcher& operator=(const AppProcessWatcher&) = delete;

    /// The workspace's running apps that are not terminated, in the workspace's order.
    static ProcessList systemList(Platform::Workspace& workspace);
    static SourceMaker systemSource(Platform::ProcessExitWatcher& exits);

    void start() override;
    void stop() override;
    /// Tracks the processes the workspace lists now and forgets exited pids it no longer lists.
    void reconcile();
    /// A workspace app-launch notification.
    void launched(const WatchedProcessInfo& info) override;
    /// After reconciling: the bundle IDs with at least one live tracked regular process.
    std::set<std::string> runningBundleIDs() override;

  private:
    enum class AddResult { ignored, watching, gone };
    AddResult add(const WatchedProcessInfo& info);
    void exited(int32_t pid, uint64_t serial);
    void closedIfLast(const std::optional<std::string>& bundleID);

    const std::optional<std::string> ownBundleID_;
    const ProcessList list_;
    const SourceMaker makeSource_;
    std::map<std::string, std::set<int32_t>> pidsByBundle_;
    std::map<int32_t, std::string> bundleByPid_;
    std::map<int32_t, std::shared_ptr<Platform::ProcessExitHandle>> handles_;
    std::map<int32_t, uint64_t> serialByPid_; // which subscription a tracked pid has
    uint64_t lastSerial_ = 0;
    std::set<int32_t> exitedPids_;
    bool started_ = false;
    Platform::Lifetime<AppProcessWatcher> life_{this}; // exit callbacks hold this weakly
};
