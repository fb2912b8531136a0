#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Lifetime.h"
#include "Engine/Sensing/AppChangeSource.h"
#include "Engine/Sensing/VanishedWindowTracker.h"
#include "Engine/Sensing/WindowMemory.h"
#include "Model/WindowInfo.h"
#include "Model/WindowSnapshot.h"
#include "Platform/NotificationCenter.h"

namespace Platform {
class Accessibility;
class Clock;
class RunLoop;
class SerialQueue;
class Workspace;
} // namespace Platform
class AppWatcherRegistry;

/// Fills every snapshot's minimized windows. Minimized windows are not in the window server's
/// on-screen list, and asking every app through Accessibility is slow, so `apply` answers from a
/// cache and only decides when to scan: all apps every 30 s (2 s without an observer source),
/// single apps when something suggests their windows changed. Scans run one at a time off the
/// main thread; everything else is main-thread state.
class MinimizedWindowFinder {
  public:
    /// One minimized window as a scan found it; `frame` in the window server's space.
    struct Scanned {
        uint32_t windowID = 0;
        int32_t pid = 0;
        std::string ownerName;
        std::optional<std::string> bundleID;
        std::optional<std::string> title;
        std::optional<Rect> frame;
        bool operator==(const Scanned&) const = default;
    };
    /// The scan parameters a cache is valid for.
    struct ScanKey {
        bool allApps = false; // not limited to regular apps
        bool onlyReal = true; // only windows of the standard subrole
        bool operator==(const ScanKey&) const = default;
    };
    /// What a scan covers: some apps, or all of them.
    struct Job {
        bool full = false;
        std::set<int32_t> pids; // for a per-app scan
        static Job all() { return {true, {}}; }
        static Job apps(std::set<int32_t> pids) { return {false, std::move(pids)}; }
    };
    /// A window this system minimized itself, listed before a scan confirms it.
    struct OwnMinimized {
        Scanned scanned;
        uint32_t display = 0;
        double since = 0; // date it was minimized
    };

    using Scanner = std::function<std::vector<Scanned>(bool allApps, bool onlyReal,
                                                       const std::optional<std::set<int32_t>>& pids)>;
    using Work = std::function<std::vector<Scanned>()>;
    using Completion = std::function<void(std::vector<Scanned>)>;
    using Executor = std::function<void(Work work, Completion completion)>;

    /// What the owner hands in; a closure left empty takes its default.
    struct Options {
        std::function<bool()> isEnabled;        // default: false
        std::function<bool()> normalAppsOnly;   // default: true
        std::function<bool()> onlyRealWindows;  // default: true
        std::function<bool()> isTrusted;        // the app's gate says normal; default: never
        std::function<bool(int32_t)> isRunning; // default: a running, not terminated app of the workspace
        Executor executor;                      // default: `backgroundExecutor`
        /// Usually an `AXObserverHub` on `scanQueue(loop)`, with its `registry()` below.
        std::shared_ptr<AppChangeSource> observers;
        Scanner scanner; // default: `liveScan` over the given Accessibility (none: scans find nothing)
        /// The observer hub's watchers, which the default scanner hands every window list it reads.
        std::shared_ptr<AppWatcherRegistry> registry;
    };

    static constexpr const char* scanQueueName = "com.tavrelin.app.minimized-scan";

    MinimizedWindowFinder(Platform::RunLoop& loop, Platform::Clock& clock, Platform::Workspace& workspace,
                          Platform::Accessibility* accessibility, Options options);
    ~MinimizedWindowFinder();
    MinimizedWindowFinder(const MinimizedWindowFinder&) = delete;
    MinimizedWindowFinder& operator=(const MinimizedWindowFinder&) = delete;

    /// The snapshot with its minimized windows filled in (unchanged while disabled). Main thread.
    WindowSnapshot apply(WindowSnapshot snapshot, double now);
    /// A window this system has just minimized; listed at once, confirmed by the next scan.
    void noteMinimized(const WindowInfo& window, double now);
    /// Called on the main thread after every finished scan, merged or not.
    std::function<void()> onScanFinished;

    /// The serial queue shared by the scans and the observer hub's attach and detach work.
    static Platform::SerialQueue& scanQueue(Platform::RunLoop& loop);
    /// Runs the work on the scan queue and the completion on the main loop.
    static Executor backgroundExecutor(Platform::RunLoop& loop);
    /// Asks running apps through Accessibility for their minimized windows; scan queue only.
    /// `registry` (may be null) receives every window list read, for the observer hub's watchers.
    /// `isTrusted` is asked before each app: the mode may change while a long scan runs.
    static std::vector<Scanned> liveScan(Platform::Workspace& workspace,
                                         Platform::Accessibility& accessibility, AppWatcherRegistry* registry,
                                         bool allApps, bool onlyReal,
                                         const std::optional<std::set<int32_t>>& pids,
                                         const std::function<bool()>& isTrusted);

    bool isScanInFlight() const { return inFlight_; }

  private:
    /// Drops every scan and remembered window while the finder may not look.
    void forgetWhileDisabled(const std::vector<uint32_t>& visibleIDs);
    /// Starts the full scan when it is due, else rescans the apps that lost or minimized windows.
    void scheduleScans(const std::vector<VanishedWindowTracker::Listed>& previous,
                       const std::vector<uint32_t>& visibleIDs, bool spaceChanged, double now);
    /// The minimized windows found and our own minimized ones, each on its display; none on screen.
    std::vector<MinimizedWindowInfo> minimizedList(const WindowSnapshot& snapshot) const;

    ScanKey currentKey() const;
    void requestApps(const std::set<int32_t>& pids);
    void startFullScan(const ScanKey& key, double now, bool queueIfBusy);
    void begin(Job job, const ScanKey& key);
    void finish(std::vector<Scanned> result, const Job& job, const ScanKey& key);
    bool enabledAndTrusted() const;

    Platform::Clock& clock_;
    std::function<bool()> isEnabled_;
    std::function<bool()> normalAppsOnly_;
    std::function<bool()> onlyRealWindows_;
    std::function<bool()> isTrusted_;
    std::function<bool(int32_t)> isRunning_;
    Scanner scanner_;
    Executor executor_;
    std::shared_ptr<AppChangeSource> observers_;

    WindowMemory memory_;
    std::map<int32_t, std::vector<Scanned>> cachedByPID_; // ordered: listed by ascending pid
    std::optional<ScanKey> cachedKey_;
    std::optional<ScanKey> requestedKey_;
    std::optional<double> lastScan_;
    VanishedWindowTracker vanished_;
    bool spaceChanged_ = false;
    Platform::ObserverToken spaceToken_;
    std::vector<VanishedWindowTracker::Listed> lastVisible_;     // the last look's windows
    std::vector<VanishedWindowTracker::Listed> previousVisible_; // the look's before
    std::vector<uint32_t> visibleIDs_;                           // the last look's windows
    bool inFlight_ = false;
    bool pendingFull_ = false;
    std::set<int32_t> pendingApps_;
    std::set<int32_t> ownRescan_;
    std::map<uint32_t, OwnMinimized> own_; // ordered: listed by ascending window id

    // Delayed completions and hooks hold this weakly and do nothing once the finder is gone.
    Platform::Lifetime<MinimizedWindowFinder> life_{this};
};
