/*
 * Declares an observer that keeps its registrations as pairs of element and notification name,
 * with a separate flag for whether it is scheduled.
 */
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "Platform/Accessibility.h"
#include "Platform/Lifetime.h"

namespace Platform::Sim {

class SimDesktop;

/// An Accessibility observer of the simulated desktop: the notifications registered per element,
/// delivered through the run loop while the observer is scheduled.
class SimObserver final : public AXObserver {
  public:
    SimObserver(SimDesktop& desk, WeakRef<SimDesktop> deskAlive, int32_t pid, Callback callback);

    AXError addNotification(const AXElement& element, const std::string& notification) override;
    AXError removeNotification(const AXElement& element, const std::string& notification) override;
    void setScheduled(bool scheduled) override { scheduled_ = scheduled; }
    bool isScheduled() const override { return scheduled_; }

    int32_t pid() const { return pid_; }
    bool isRegistered(const AXElement& element, const std::string& notification) const;
    void deliver(const AXElement& element, const std::string& notification) const;

  private:
    SimDesktop& desk_;
    // Tells whether the desktop still exists, which the plain reference above cannot.
    WeakRef<SimDesktop> deskAlive_;
    int32_t pid_;
    Callback callback_;
    // Atomic, so it can be set and read on different threads without the mutex.
    std::atomic<bool> scheduled_{false};
    // Mutable so that const members can lock it.
    mutable std::mutex mutex_;
    // Being a set, it holds a pair once however often it is added.
    std::set<std::pair<std::pair<int32_t, uint64_t>, std::string>> registered_;
};

} // namespace Platform::Sim
