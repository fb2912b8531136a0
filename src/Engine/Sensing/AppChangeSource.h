#pragma once
#include <cstdint>
#include <functional>

/// What the minimized-window finder needs of an observer of apps' window events.
class AppChangeSource {
  public:
    virtual ~AppChangeSource() = default;
    /// Called on the main thread when an app's windows may have changed.
    std::function<void(int32_t pid)> onAppChanged;
    /// Observes all apps that may have windows (true) or regular apps only (false); the same
    /// scope again does nothing.
    virtual void start(bool allApps) = 0;
    virtual void stop() = 0;
    /// Re-reads the running apps and attaches or detaches observers.
    virtual void resync() = 0;
};
