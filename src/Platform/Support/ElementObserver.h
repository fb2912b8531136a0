#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "Platform/Accessibility.h"

namespace Platform {

/// An Accessibility observer of one app's elements, for the desktops that keep the registrations
/// themselves: the notifications registered per element, delivered by the desktop through its
/// run loop while the observer is scheduled. The desktop says whether it still lives and whether
/// an element can be watched.
class ElementObserver final : public AXObserver {
  public:
    struct Desk {
        /// False once the desktop is gone; then nothing more registers. Any thread.
        std::function<bool()> isLive;
        /// `success` when `element` can be watched now, else the error to answer. Any thread.
        std::function<AXError(const AXElement& element)> check;
    };

    ElementObserver(int32_t pid, Callback callback, Desk desk);

    AXError addNotification(const AXElement& element, const std::string& notification) override;
    void setScheduled(bool scheduled) override { scheduled_ = scheduled; }
    bool isScheduled() const override { return scheduled_; }

    int32_t pid() const { return pid_; }
    bool isRegistered(const AXElement& element, const std::string& notification) const;
    void deliver(const AXElement& element, const std::string& notification) const;

  private:
    int32_t pid_;
    Callback callback_;
    Desk desk_;
    std::atomic<bool> scheduled_{false};
    mutable std::mutex mutex_;
    std::set<std::tuple<int32_t, uint64_t, std::string>> registered_;
};

} // namespace Platform
