#pragma once
#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/ObserverToken.h"

namespace Platform {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    std::any userInfo;
};

/// In-process notifications. Delivery is synchronous on the posting thread (the main thread
/// by convention); an observer added with a sender hears only that sender's posts.
class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();

    [[nodiscard]] ObserverToken observe(const std::string& name, const void* sender, Handler handler);
    void post(const std::string& name, const void* sender = nullptr, std::any userInfo = {});
    std::size_t observerCount(const std::string& name) const;

    /// The process-wide default center.
    static NotificationCenter& defaultCenter();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace Platform
