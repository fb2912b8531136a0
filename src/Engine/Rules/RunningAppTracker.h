#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

/// One process as a watcher of running apps sees it.
struct WatchedProcessInfo {
    int32_t pid = 0;
    std::optional<std::string> bundleID;
    /// The app has a regular activation policy (not an accessory or a background agent).
    bool isRegular = false;

    bool operator==(const WatchedProcessInfo&) const = default;
};

/// What the recent apps ask of a watcher of app processes: which apps run now, and word when the
/// last process of one has exited. Main thread only.
class RunningAppTracker {
  public:
    virtual ~RunningAppTracker() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    /// A workspace app-launch notification.
    virtual void launched(const WatchedProcessInfo& info) = 0;
    /// The bundle IDs with at least one live tracked regular process.
    virtual std::set<std::string> runningBundleIDs() = 0;

    std::function<void(const std::string& bundleID)> onAppClosed;
};
