#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "TestSupport.h"

namespace X11Test {

/// What every wait on the private session's programs allows (Xvfb naming its display, openbox
/// taking the screen, an xterm mapping, a tool ending, the app showing its first bar, which alone
/// took over 5 s on a loaded machine).
using TestSupport::eventDeadline;

/// A private X server for the tests of one process: Xvfb with two side-by-side monitors set
/// through RandR, a session bus of its own and openbox. Started on first use and ended with the
/// process. Without it the tests skip when a tool is missing (`skipReason()`) and fail when the tools
/// are there but the session did not come up (`startFailure()`): a slow start is never a skip.
class Session {
  public:
    static constexpr int monitorWidth = 1280;
    static constexpr int monitorHeight = 1024;

    static Session& get();
    bool isRunning() const { return skip_.empty() && failure_.empty(); }
    const std::string& skipReason() const { return skip_; }
    const std::string& startFailure() const { return failure_; }
    const std::string& display() const { return display_; }

    /// Starts a program on the private server (its own DISPLAY and bus); the pid, or -1.
    pid_t spawn(const std::vector<std::string>& argv, bool keepStdout = false);
    /// Runs a tool there to its end (at most `eventDeadline`); its exit status and what it printed.
    int run(const std::vector<std::string>& argv, std::string* output = nullptr);
    /// Stops a program started by `spawn` and reaps it.
    void kill(pid_t pid);
    /// Waits for a program started by `spawn` to end by itself and reaps it: its exit status, or
    /// -1 when it did not end within `limit` (it is left running) or died of a signal.
    int waitForExit(pid_t pid, std::chrono::milliseconds limit);
    /// The command of an xterm that is an app of its own: every xterm is one app, so this one has a
    /// window class made of `name` and a desktop entry in $XDG_DATA_HOME that claims that class. A
    /// desktop knows the entry once it reads its entries (when built, or on `rescanEntries`).
    static std::vector<std::string> xtermOfItsOwn(const std::string& name);
    /// A second X server beside this one, with no window manager and no RandR monitors: its
    /// display name, or empty when it did not start. It ends with the session.
    std::string startBareServer();

    ~Session();

  private:
    Session();
    bool start();
    std::string skip_;
    std::string failure_;
    std::string display_;
    std::string busAddress_;
    pid_t xvfb_ = -1, bus_ = -1, wm_ = -1;
    std::vector<pid_t> children_;
};

using TestSupport::waitUntil;

} // namespace X11Test
