#include "Platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace Platform {

struct ObserverToken::Entry {
    std::string name;
    const void* sender = nullptr;
    NotificationCenter::Handler handler;
    std::weak_ptr<void> state; // the center's state; gone when the center is
    std::atomic<bool> active{true};
    std::function<void(Entry*)> detach;
};

struct NotificationCenter::State {
    mutable std::recursive_mutex mutex;
    std::vector<std::shared_ptr<ObserverToken::Entry>> entries;
};

void ObserverToken::reset() {
    if (!entry_) return;
    auto entry = std::move(entry_);
    entry_.reset();
    if (entry->state.lock() && entry->detach) entry->detach(entry.get());
    entry->active = false;
}

bool ObserverToken::isActive() const {
    return entry_ && entry_->active && !entry_->state.expired();
}

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}
NotificationCenter::~NotificationCenter() = default;

ObserverToken NotificationCenter::observe(const std::string& name, const void* sender, Handler handler) {
    auto entry = std::make_shared<ObserverToken::Entry>();
    entry->name = name;
    entry->sender = sender;
    entry->handler = std::move(handler);
    entry->state = state_;
    std::weak_ptr<State> weakState = state_;
    entry->detach = [weakState](ObserverToken::Entry* e) {
        auto state = weakState.lock();
        if (!state) return;
        std::lock_guard lock(state->mutex);
        e->active = false;
        std::erase_if(state->entries, [e](const auto& p) { return p.get() == e; });
    };
    std::lock_guard lock(state_->mutex);
    state_->entries.push_back(entry);
    return ObserverToken(entry);
}

void NotificationCenter::post(const std::string& name, const void* sender, std::any userInfo) {
    std::vector<std::shared_ptr<ObserverToken::Entry>> targets;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& e : state_->entries)
            if (e->name == name && (e->sender == nullptr || e->sender == sender)) targets.push_back(e);
    }
    const Notification note{name, sender, std::move(userInfo)};
    // An observer removed by an earlier handler of this same post is not called.
    for (const auto& e : targets)
        if (e->active) e->handler(note);
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<std::size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                                  [&](const auto& e) { return e->name == name; }));
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

} // namespace Platform
