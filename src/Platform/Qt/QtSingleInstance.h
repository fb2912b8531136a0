#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

/// One instance of the app per user session: the first start owns a well-known name on the
/// session bus and hears later starts there; a later start hands its command to the first and
/// ends. The commands travel as the freedesktop Application interface's actions. Main thread.
class QtSingleInstance {
  public:
    enum class Claim {
        first,   ///< this process owns the name now
        another, ///< another process owns it
        noBus,   ///< there is no session bus, so nothing can be told
    };

    /// `busName` is owned by the first instance and answers at `objectPath`, on the bus at
    /// `busAddress` (the session bus when empty).
    QtSingleInstance(std::string busName, std::string objectPath, std::string busAddress = {});
    ~QtSingleInstance();
    QtSingleInstance(const QtSingleInstance&) = delete;
    QtSingleInstance& operator=(const QtSingleInstance&) = delete;

    /// Asks for the name; the first to ask keeps it until its process ends.
    Claim claim();
    enum class HandOver {
        answered,    ///< the owner of the name took the action
        noAnswer,    ///< it did not answer in time, or could not be asked
        interrupted, ///< `interruptHandOver` ended the wait first
    };
    /// Hands `action` ("" for none) to the instance that owns the name and waits for its answer,
    /// running the event loop meanwhile (so that a termination signal is heard).
    HandOver handOver(const std::string& action);
    /// Ends a `handOver` that waits, at once; it answers `interrupted`. Main thread.
    void interruptHandOver();
    /// The process that owns the name, where the bus says.
    std::optional<long> ownerProcess() const;

    /// In the first instance: a later start asked for `action` ("" for none: it was only started
    /// again). Runs on the main thread, after the bus has had its answer. An action asked for again
    /// while it still waits to run is answered and runs once: a flood of asks costs one run each.
    std::function<void(const std::string& action)> onAction;

  private:
    class Receiver;
    std::string busName_;
    std::string objectPath_;
    std::string busAddress_;
    std::string connectionName_;
    std::unique_ptr<Receiver> receiver_;
    bool owned_ = false;
    /// Ends the wait of the hand-over in progress; empty while none waits.
    std::function<void()> endWait_;
    bool interrupted_ = false;
};

} // namespace Platform
