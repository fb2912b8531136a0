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
#include "Engine/Sensing/AppChangeSource.h"
#include "Engine/Sensing/ObserverBook.h"
#include "Platform/Accessibility.h"
#include "Platform/NotificationCenter.h"

namespace Platform {
class Clock;
class RunLoop;
class SerialQueue;
class Workspace;
} // namespace Platform
class AppWatcher;
class AppWatcherRegistry;

/// Attaches one Accessibility observer to every running app in scope and reports each window
/// event (created, minimized, restored, destroyed) as a change of that app, so the minimized-window
/// finder can scan it at once instead of waiting for its periodic full scan. State lives on the
/// main thread; all Accessibility work runs on the shared minimized-scan queue.
class AXObserverHub final : public AppChangeSource {
  public:
    /// `isAllowed` (the app's gate says normal; default: never) is asked on the queue.
    AXObserverHub(Platform::RunLoop& loop, Platform::SerialQueue& queue, Platform::Clock& clock,
                  Platform::Workspace& workspace, Platform::Accessibility& accessibility,
                  std::function<bool()> isAllowed = {});
    ~AXObserverHub() override;
    AXObserverHub(const AXObserverHub&) = delete;
    AXObserverHub& operator=(const AXObserverHub&) = delete;

    void start(bool allApps) override;
    void stop() override;
    void resync() override { sync(false); }
    /// Re-reads the running apps and plans attachments; `quiet` keeps successful attachments unreported.
    void sync(bool quiet);

    /// The successfully attached watchers, for the minimized-window scan (queue only).
    const std::shared_ptr<AppWatcherRegistry>& registry() const { return registry_; }
    const ObserverBook& book() const { return book_; }
    std::size_t watcherCount() const { return watchers_.size(); }

  private:
    void attach(int32_t pid);
    void attachFinished(const std::shared_ptr<AppWatcher>& watcher, bool success);
    void notification(int32_t pid, const std::string& name, const Platform::AXElement& element);
    /// Unschedules the watcher's observer on the main thread, then forgets it on the queue.
    static void discard(const std::shared_ptr<AppWatcher>& watcher, Platform::SerialQueue& queue,
                        const std::shared_ptr<AppWatcherRegistry>& registry);

    Platform::RunLoop& loop_;
    Platform::SerialQueue& queue_;
    Platform::Clock& clock_;
    Platform::Workspace& workspace_;
    Platform::Accessibility& accessibility_;
    std::function<bool()> isAllowed_;

    ObserverBook book_;
    std::map<int32_t, std::shared_ptr<AppWatcher>> watchers_;
    std::optional<bool> allApps_;
    std::vector<Platform::ObserverToken> tokens_;
    std::set<int32_t> quietPIDs_;
    int32_t ownPID_ = 0;
    std::shared_ptr<AppWatcherRegistry> registry_;

    Platform::Lifetime<AXObserverHub> life_{this};
};
