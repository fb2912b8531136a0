#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Lifetime.h"
#include "Platform/ProcessExitWatcher.h"
#include "Platform/RunLoop.h"
#include "Platform/X11/DesktopEntry.h"

namespace Platform::X11 {

class Connection;

/// What the workspace does to windows and apps: the requests a pager sends the window manager
/// (activate, minimize, close, raise, move), hiding as minimizing exactly the windows that showed,
/// the ends of apps that others wait for, and starting and signalling processes. It is told which
/// app and which windows; what the model knows is its owner's.
class X11WorkspaceActs {
  public:
    X11WorkspaceActs(Connection& x, RunLoop& loop);
    ~X11WorkspaceActs();
    X11WorkspaceActs(const X11WorkspaceActs&) = delete;
    X11WorkspaceActs& operator=(const X11WorkspaceActs&) = delete;

    // Requests to the window manager, on behalf of a pager (any thread).
    void activateWindow(uint32_t id);
    /// The window asked last to be activated while the manager has not yet shown it; 0 once it has.
    uint32_t lastActivationAsked() const { return activationAsked_.load(); }
    /// Window `id` is seen shown: an activation asked of it is answered.
    void seenShown(uint32_t id) { activationAsked_.compare_exchange_strong(id, 0); }
    void minimizeWindow(uint32_t id);
    void closeWindow(uint32_t id);
    void restackAbove(uint32_t id);
    /// Moves the frame of a window with the decorations `extents` (left, right, top, bottom) to
    /// `origin`, relative to `screenOrigin`, and resizes it to `size`.
    void moveResizeWindow(uint32_t id, const uint32_t (&extents)[4], const Rect& screenOrigin,
                          std::optional<Point> origin, std::optional<Size> size);

    // Hiding (guarded by the owner).
    bool isHidden(int32_t key) const { return hiddenApps_.count(key) > 0; }
    /// The app keyed `key` is hidden, with `minimized` the windows minimized for it.
    void markHidden(int32_t key, std::vector<uint32_t> minimized);
    /// The app keyed `key` shows again: the windows minimized when it was hidden.
    std::vector<uint32_t> markShown(int32_t key);
    /// Whether a hide asked to minimize window `id` and it has not been seen minimized since.
    bool isBeingHidden(uint32_t id) const { return beingHidden_.count(id) > 0; }
    /// Window `id` was seen minimized.
    void seenMinimized(uint32_t id) { beingHidden_.erase(id); }

    // Ends (guarded by the owner).
    /// Waits for the end of the app keyed `key`; `onExit` runs on a later turn after `appsEnded`
    /// names it, unless the handle was cancelled or dropped first.
    std::shared_ptr<ProcessExitHandle> watchApp(int32_t key, std::function<void()> onExit);
    /// The apps keyed `keys` ended: their hiding is forgotten and those waiting are told.
    void appsEnded(const std::vector<int32_t>& keys);
    /// Keeps the wait for the exit of process `pid`, one we launched, until `launchedExited`.
    void keepLaunchedExit(int32_t pid, std::shared_ptr<ProcessExitHandle> handle);
    /// Process `pid`, one we launched, has ended and been reaped.
    void launchedExited(int32_t pid) { launchedExits_.erase(pid); }
    /// Whether `pid` is a process we launched and have not reaped: our child, whose number no
    /// other process can have taken.
    bool isOurChild(int32_t pid) const { return launchedExits_.count(pid) > 0; }

    // Processes (any thread).
    /// Starts the entry's program with `targets` as a desktop's launcher would, with no shell: the
    /// pid, or none with `error` set.
    static std::optional<int32_t> spawn(const DesktopEntry& entry, const std::vector<std::string>& targets,
                                        std::string* error);

    /// A process held by a pidfd from the moment it was known to be the one meant: a signal reaches
    /// that process or none, never one that took its number after it ended.
    class HeldProcess {
      public:
        explicit HeldProcess(int32_t pid);
        ~HeldProcess();
        HeldProcess(HeldProcess&& other) noexcept;
        HeldProcess(const HeldProcess&) = delete;
        HeldProcess& operator=(const HeldProcess&) = delete;
        HeldProcess& operator=(HeldProcess&&) = delete;
        int32_t pid() const { return pid_; }
        /// Whether the process was there to hold.
        bool isHeld() const { return fd_ >= 0; }
        /// Whether `signal` was delivered.
        bool signal(int signal) const;

      private:
        int32_t pid_ = 0;
        int fd_ = -1;
    };

  private:
    Connection& x_;
    RunLoop& loop_;
    std::set<int32_t> hiddenApps_;
    /// The windows hiding minimized, by app, so unhiding restores exactly those.
    std::map<int32_t, std::vector<uint32_t>> hiddenWindows_;
    /// Of those, the ones the window manager has not yet been seen to minimize: they still show.
    std::set<uint32_t> beingHidden_;
    std::atomic<uint32_t> activationAsked_{0};
    std::map<int32_t, std::shared_ptr<ProcessExitHandle>> launchedExits_;
    /// Who waits for the end of which app, by key.
    std::vector<std::pair<int32_t, std::weak_ptr<OnceExitHandle>>> appExitWatches_;
    Lifetime<X11WorkspaceActs> life_{this};
};

} // namespace Platform::X11
