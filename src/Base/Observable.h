#pragma once
#include <functional>
#include <utility>

#include "Base/ObserverList.h"
#include "Base/ObserverToken.h"

/// A published field of an observable model: holds a value and announces every assignment to its
/// observers, also of an equal value, because views redraw on each one. Main thread only.
///
/// Observers run synchronously in the order they were added. One removed during a delivery (by an
/// earlier observer) is not called; one added during a delivery hears the next assignment, not
/// this one. A token may outlive the field.
template <class T> class Observable {
  public:
    using Observer = std::function<void(const T&)>;

    Observable() = default;
    explicit Observable(T value) : value_(std::move(value)) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& get() const { return value_; }
    const T& operator()() const { return value_; }

    /// Assigns and announces.
    void set(T value) {
        value_ = std::move(value);
        announce();
    }
    Observable& operator=(T value) {
        set(std::move(value));
        return *this;
    }
    /// Assigns and announces only when the value differs; answers whether it did.
    bool setIfChanged(T value) {
        if (value_ == value) return false;
        set(std::move(value));
        return true;
    }
    /// Changes the value in place and announces once.
    template <class F> void modify(F&& change) {
        change(value_);
        announce();
    }

    [[nodiscard]] Platform::ObserverToken observe(Observer observer) {
        return observers_.add(std::move(observer));
    }
    std::size_t observerCount() const { return observers_.size(); }

  private:
    void announce() {
        observers_.forEach([this](const Observer& observer) { observer(value_); });
    }

    T value_{};
    Platform::ObserverList<Observer> observers_;
};
