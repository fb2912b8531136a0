#pragma once
#include <memory>

namespace Platform {

/// A weak reference to an object that owns a `Lifetime`: `get()` answers the object while it
/// lives and null once it is gone. Delayed calls and hooks capture this instead of `this`.
/// `get()` belongs on the owner's thread; other threads may only ask `expired()`.
template <class T> class WeakRef {
  public:
    WeakRef() = default;
    T* get() const {
        const auto cell = cell_.lock();
        return cell ? *cell : nullptr;
    }
    bool expired() const { return cell_.expired(); }

  private:
    template <class> friend class Lifetime;
    explicit WeakRef(std::weak_ptr<T*> cell) : cell_(std::move(cell)) {}
    std::weak_ptr<T*> cell_;
};

/// The liveness token of one object: a member (declared last, so it ends first) that hands out
/// weak references to its owner. A handler that may destroy its owner checks `get()` again before
/// touching a member. This serves every object with one owner; an object whose ownership is shared
/// across threads (held by `std::shared_ptr` on a queue) holds itself weakly through
/// `weak_from_this` instead, since only shared ownership keeps it alive while another thread uses it.
template <class T> class Lifetime {
  public:
    explicit Lifetime(T* owner) : cell_(std::make_shared<T*>(owner)) {}
    ~Lifetime() { end(); }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    WeakRef<T> weak() const { return WeakRef<T>(cell_); } // expired at once after end()
    /// Ends the liveness early, from the owner's destructor, when its teardown may call back.
    void end() {
        if (!cell_) return;
        *cell_ = nullptr;
        cell_.reset();
    }

  private:
    std::shared_ptr<T*> cell_;
};

} // namespace Platform
