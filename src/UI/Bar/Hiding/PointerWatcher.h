#pragma once
#include <functional>
#include <optional>

#include "Base/Geometry.h"
#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Platform/RunLoop.h"

namespace Platform {
class Pointer;
}

/// Reports where the pointer went while bars hide or fade: from event monitors when the system has
/// them, else by reading the pointer twice a second. A location equal to the last one is not
/// reported again. Main thread only; nothing runs while stopped.
class PointerWatcher {
  public:
    static constexpr double fallbackInterval = 0.5;
    static constexpr double fallbackTolerance = 0.1;

    PointerWatcher(Platform::Pointer& pointer, Platform::RunLoop& loop, std::function<void(Point)> onMove);
    ~PointerWatcher();
    PointerWatcher(const PointerWatcher&) = delete;
    PointerWatcher& operator=(const PointerWatcher&) = delete;

    void start();
    void stop();
    bool isRunning() const { return isRunning_; }

  private:
    void report();

    Platform::Pointer& pointer_;
    Platform::RunLoop& loop_;
    std::function<void(Point)> onMove_;
    std::optional<Platform::ObserverToken> globalMonitor_;
    std::optional<Platform::ObserverToken> localMonitor_;
    Platform::ScopedCancellable fallbackTimer_;
    std::optional<Point> last_;
    bool isRunning_ = false;
    bool globalMonitorInstalled_ = false;
    Platform::Lifetime<PointerWatcher> life_{this};
};
