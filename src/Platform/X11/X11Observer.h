#pragma once
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "Platform/Accessibility.h"
#include "Platform/Lifetime.h"

namespace Platform::X11 {

class X11Desktop;

/// Watches one app's elements on the X11 desktop: the notifications registered per element,
/// delivered through the run loop while the observer is scheduled.
class X11Observer final : public AXObserver {
  public:
    X11Observer(X11Desktop& desk, WeakRef<X11Desktop> alive, int32_t pid, Callback callback);
    AXError addNotification(const AXElement& element, const std::string& notification) override;
    AXError removeNotification(const AXElement& element, const std::string& notification) override;
    void setScheduled(bool scheduled) override { scheduled_ = scheduled; }
    bool isScheduled() const override { return scheduled_; }

    int32_t pid() const { return pid_; }
    bool isRegistered(const AXElement& element, const std::string& notification) const;
    void deliver(const AXElement& element, const std::string& notification) const;

  private:
    X11Desktop& desk_;
    WeakRef<X11Desktop> alive_;
    int32_t pid_;
    Callback callback_;
    std::atomic<bool> scheduled_{false};
    mutable std::mutex mutex_;
    std::set<std::pair<uint64_t, std::string>> registered_;
};

} // namespace Platform::X11
