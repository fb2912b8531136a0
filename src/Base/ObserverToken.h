#pragma once
#include <atomic>
#include <functional>
#include <memory>

namespace Platform {

/// One registration of an observer, shared by the thing observed and the token that keeps it.
struct ObserverLink {
    virtual ~ObserverLink() = default;
    /// False once the token let go or the observed thing is gone; a delivery already under way
    /// checks it before each call, so an observer removed during delivery is not called.
    std::atomic<bool> active{true};
    /// Takes the registration off the observed thing; set once at registration.
    std::function<void()> detach;
};

/// Keeps one observer registered; destroying or resetting it removes the observer.
class ObserverToken {
  public:
    ObserverToken() = default;
    explicit ObserverToken(std::shared_ptr<ObserverLink> link) : link_(std::move(link)) {}
    ObserverToken(ObserverToken&&) noexcept = default;
    ObserverToken& operator=(ObserverToken&& other) noexcept {
        if (this != &other) {
            reset();
            link_ = std::move(other.link_);
        }
        return *this;
    }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }

    void reset() {
        if (!link_) return;
        auto link = std::move(link_);
        link_.reset();
        link->active = false;
        if (auto detach = std::move(link->detach)) detach();
    }
    bool isActive() const { return link_ && link_->active; }

  private:
    std::shared_ptr<ObserverLink> link_;
};

} // namespace Platform
