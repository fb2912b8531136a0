#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/ObserverToken.h"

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
    ~Observable() {
        for (const auto& e : *entries_)
            e->active = false;
    }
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
        auto entry = std::make_shared<Entry>();
        entry->observer = std::move(observer);
        std::weak_ptr<Entries> weak = entries_;
        Entry* raw = entry.get();
        entry->detach = [weak, raw] {
            if (auto entries = weak.lock())
                std::erase_if(*entries, [raw](const auto& e) { return e.get() == raw; });
        };
        entries_->push_back(entry);
        return Platform::ObserverToken(entry);
    }
    std::size_t observerCount() const { return entries_->size(); }

  private:
    struct Entry : Platform::ObserverLink {
        Observer observer;
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;

    void announce() {
        const Entries targets = *entries_;
        for (const auto& e : targets)
            if (e->active) e->observer(value_);
    }

    T value_{};
    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};
