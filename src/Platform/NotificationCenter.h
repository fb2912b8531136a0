#pragma once
#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    std::any userInfo;
};

class NotificationCenter;

/// Keeps one observer registered; destroying or resetting it removes the observer.
class ObserverToken {
  public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&&) noexcept = default;
    ObserverToken& operator=(ObserverToken&& other) noexcept {
        if (this != &other) {
            reset();
            entry_ = std::move(other.entry_);
        }
        return *this;
    }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }

    void reset();
    bool isActive() const;

  private:
    friend class NotificationCenter;
    struct Entry;
    explicit ObserverToken(std::shared_ptr<Entry> e) : entry_(std::move(e)) {}
    std::shared_ptr<Entry> entry_;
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
