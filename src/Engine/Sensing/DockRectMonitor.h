#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Engine/Sensing/DockRectSettler.h"
#include "Model/DockPlacement.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"

namespace Platform {
class Accessibility;
class Defaults;
class Screens;
class Workspace;
} // namespace Platform

/// Publishes the system Dock's rectangle once it has settled, so bars can stand beside it. Reads run
/// on the "com.tavrelin.app.dockrect" queue; everything else on the main thread. Looks come from a
/// 30 s timer, app launches and quits, screen and Dock preference changes and the reader's events,
/// and the settler's retries; a read finishing after `stop()` is dropped.
class DockRectMonitor {
  public:
    static constexpr const char* queueName = "com.tavrelin.app.dockrect";
    static constexpr const char* dockPrefsChanged = "com.apple.dock.prefchanged";

    /// Where to hear about changes that may move the Dock.
    struct Trigger {
        Platform::NotificationCenter* center = nullptr;
        std::string name;
    };

    struct Sources {
        std::function<std::optional<int32_t>()> dockPID;
        std::function<bool()> mayRead; // asked on the queue
        std::function<std::optional<double>()> primaryScreenHeight;
        std::function<Point()> pointer;
        std::function<bool()> magnificationOn;
        std::function<std::string()> orientation;
        /// The Dock list's frame in window-server space (y down); runs on the queue.
        std::function<std::optional<Rect>(int32_t pid)> readListFrame;
        /// Drops the reader's connection; runs on the queue after any read.
        std::function<void()> teardown;
        std::vector<Trigger> triggers;
    };

    DockRectMonitor(Platform::RunLoop& loop, Platform::SerialQueue& queue, std::function<bool()> isWanted,
                    Sources sources);
    DockRectMonitor(const DockRectMonitor&) = delete;
    DockRectMonitor& operator=(const DockRectMonitor&) = delete;

    using DockDefaults = std::function<std::shared_ptr<const Platform::Defaults>()>;

    /// The monitor over a Dock reader of its own and the platform's sources; `dockDefaults` answers the
    /// Dock's preference domain as it is now (absent when it cannot be opened), `pointer` the pointer.
    static std::unique_ptr<DockRectMonitor>
    live(Platform::RunLoop& loop, Platform::Workspace& workspace, Platform::Accessibility& accessibility,
         Platform::Screens& screens, DockDefaults dockDefaults, std::function<Point()> pointer,
         std::function<bool()> isWanted, std::function<bool()> mayRead);

    std::function<void(const std::optional<DockPlacement>&)> onChange;

    bool isWanted() const { return isWanted_ && isWanted_(); }
    void start();
    /// Stops and, when a placement was published, publishes its absence.
    void stop();
    /// Replaces the pending look.
    void scheduleLook(double after);
    void look();
    /// Settles one raw read (window-server space) and publishes an accepted change.
    void handle(const std::optional<Rect>& raw);

    /// The reader's event hook: a look 0.3 s later.
    void dockEvent() { scheduleLook(0.3); }

    const std::optional<DockPlacement>& placement() const { return placement_; }
    bool isRunning() const { return running_; }
    bool isReadInFlight() const { return inFlight_; }

  private:
    Platform::RunLoop& loop_;
    Platform::SerialQueue& queue_;
    std::function<bool()> isWanted_;
    Sources sources_;

    std::optional<DockPlacement> placement_;
    DockRectSettler settler_;
    bool running_ = false;
    bool inFlight_ = false;
    bool lookAgain_ = false;
    uint64_t generation_ = 0;
    Platform::ScopedCancellable timer_;
    Platform::ScopedCancellable pendingLook_;
    std::vector<Platform::ObserverToken> observers_;
    Platform::Lifetime<DockRectMonitor> life_{this};
};
