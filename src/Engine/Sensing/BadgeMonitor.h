#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Engine/Sensing/BadgeMatching.h"
#include "Platform/RunLoop.h"
#include "Platform/Support/Coalescer.h"

class BundleIDCache;
namespace Platform {
class Accessibility;
class BadgeSource;
class Workspace;
} // namespace Platform

/// Keeps the bars' notification badges in step with the system Dock's: reads every 2 s, 0.3 s
/// after a burst of Dock events and whenever the set of apps on the bars changes. Over a source
/// that pushes every change (`fromSource`) there is no 2 s read: only pushes and new apps cost one. Reads and
/// matching run on a serial background queue; the labels reach the owner on the main thread,
/// only when they changed.
class BadgeMonitor {
  public:
    using Badges = std::map<int32_t, std::string>; // label text by process id

    BadgeMonitor(Platform::RunLoop& loop, std::function<bool()> isWanted,
                 std::function<std::vector<BadgeTarget>()> targets,
                 std::function<std::optional<int32_t>()> dockPID,
                 std::function<std::vector<DockItem>(int32_t pid)> read, std::function<void()> stopReading,
                 std::function<bool()> mayRead, Platform::SerialQueue& queue,
                 std::function<std::optional<std::string>(const std::string& path)> bundleIDResolver = {});
    ~BadgeMonitor();
    BadgeMonitor(const BadgeMonitor&) = delete;
    BadgeMonitor& operator=(const BadgeMonitor&) = delete;

    static constexpr const char* queueName = "com.tavrelin.app.badges";
    static constexpr const char* dockBundleID = "com.apple.dock";

    /// The monitor over a Dock reader of its own, on the "com.tavrelin.app.badges" queue.
    static std::unique_ptr<BadgeMonitor> live(Platform::RunLoop& loop, Platform::Workspace& workspace,
                                              Platform::Accessibility& accessibility,
                                              std::function<bool()> isWanted,
                                              std::function<std::vector<BadgeTarget>()> targets,
                                              std::function<bool()> mayRead);

    /// The monitor over the badges apps send the desktop themselves (desktops without a Dock).
    static std::unique_ptr<BadgeMonitor> fromSource(Platform::RunLoop& loop, Platform::BadgeSource& source,
                                                    std::function<bool()> isWanted,
                                                    std::function<std::vector<BadgeTarget>()> targets,
                                                    std::function<bool()> mayRead);

    /// Starts, re-reads for a new set of apps, or stops when badges are not wanted. Main thread.
    void update();
    void tick();
    /// Stops reading and clears the badges once. Main thread.
    void stop();
    /// The reader's event hook: one extra read 0.3 s after the first event of a burst.
    void dockEvent();

    const Badges& badges() const { return badges_; }
    std::function<void(const Badges&)> onChange;
    bool isRunning() const { return running_; }
    /// Whether the 2 s read is armed; never over a pushing source.
    bool isPolling() const { return timer_.isActive(); }
    bool isReadInFlight() const { return inFlight_; }

  private:
    void deliver(Badges map);

    Platform::RunLoop& loop_;
    std::function<bool()> isWanted_;
    std::function<std::vector<BadgeTarget>()> targets_;
    std::function<std::optional<int32_t>()> dockPID_;
    std::function<std::vector<DockItem>(int32_t)> read_;
    std::function<void()> stopReading_;
    std::function<bool()> mayRead_;
    Platform::SerialQueue& queue_;
    std::shared_ptr<BundleIDCache> bundleIDs_;

    Badges badges_;
    bool running_ = false;
    /// Changes are pushed to us: no timer reads while nothing is pushed.
    bool pushed_ = false;
    bool readAgain_ = false;
    Platform::ScopedCancellable timer_; // active exactly while running and not pushed
    uint64_t generation_ = 0;
    bool inFlight_ = false;
    std::set<int32_t> polledPIDs_;
    Platform::Coalescer dockEvents_; // a burst of Dock events costs one read
    Platform::ObserverToken sourceToken_;

    Platform::Lifetime<BadgeMonitor> life_{this};
};
