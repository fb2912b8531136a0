#pragma once
#include <memory>

#include "App/AppPlatform.h"

class EmptyTextWidthWatcher;

/// The one object that builds and owns the app's object graph for the life of the process. For now
/// it holds the platform (the composition root) and starts the desktop's own play when launched.
class AppDelegate {
  public:
    explicit AppDelegate(std::unique_ptr<AppPlatform> root);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    /// Called once the event loop runs. With `showSimulatedWorld`, a window that draws the
    /// simulated desktop opens too (when that is the desktop in use).
    void applicationDidFinishLaunching(bool showSimulatedWorld = false);
    /// "Quit Tavrelin": ends the event loop; the process then ends.
    void terminate();

    AppPlatform& root() { return *root_; }
    bool hasFinishedLaunching() const { return launched_; }

  private:
    std::unique_ptr<AppPlatform> root_;
    std::unique_ptr<EmptyTextWidthWatcher> emptyTextWidth_;
    bool launched_ = false;
};
