#pragma once
#include <functional>
#include <memory>

namespace Platform {

/// Turns SIGINT, SIGTERM and SIGHUP (unless it is ignored) into a call on the main thread, so the app can end
/// its event loop and tear down in order instead of dying inside whatever it was doing. One instance at a
/// time; the previous handlers come back when it is destroyed.
class TerminationSignals {
  public:
    /// Takes the signals over at once, before anything else of the process exists: one that comes
    /// before `listen` waits, instead of ending the process half-started.
    TerminationSignals();
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    /// From now on each signal calls `onSignal` on the main loop, those that came before first.
    /// Needs the Qt application object.
    void listen(std::function<void(int signal)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace Platform
