#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace X11Test {

/// A private X server for the tests of one process: Xvfb with two side-by-side monitors set
/// through RandR, a session bus of its own and openbox. Started on first use and ended with the
/// process; `skipReason()` says why there is none (a tool missing).
class Session {
  public:
    static constexpr int monitorWidth = 1280;
    static constexpr int monitorHeight = 1024;

    static Session& get();
    bool isRunning() const { return skip_.empty(); }
    const std::string& skipReason() const { return skip_; }
    const std::string& display() const { return display_; }

    /// Starts a program on the private server (its own DISPLAY and bus); the pid, or -1.
    pid_t spawn(const std::vector<std::string>& argv, bool keepStdout = false);
    /// Runs a tool there to its end (at most 5 s); its exit status and what it printed.
    int run(const std::vector<std::string>& argv, std::string* output = nullptr);
    /// Stops a program started by `spawn` and reaps it.
    void kill(pid_t pid);

    ~Session();

  private:
    Session();
    bool start();
    std::string skip_;
    std::string display_;
    std::string busAddress_;
    pid_t xvfb_ = -1, bus_ = -1, wm_ = -1;
    std::vector<pid_t> children_;
};

/// Runs the Qt event loop until `done` holds or `limit` passes; whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace X11Test
