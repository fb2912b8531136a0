#include "Platform/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace Platform {

struct NotificationEntry : ObserverLink {
    std::string name;
    const void* sender = nullptr;
    NotificationCenter::Handler handler;
};

struct NotificationCenter::State {
    mutable std::recursive_mutex mutex;
    std::vector<std::shared_ptr<NotificationEntry>> entries;
};

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() {
    // Tokens that outlive the center report themselves inactive.
    std::lock_guard lock(state_->mutex);
    for (const auto& e : state_->entries)
        e->active = false;
}

ObserverToken NotificationCenter::observe(const std::string& name, const void* sender, Handler handler) {
    auto entry = std::make_shared<NotificationEntry>();
    entry->name = name;
    entry->sender = sender;
    entry->handler = std::move(handler);
    std::weak_ptr<State> weakState = state_;
    NotificationEntry* raw = entry.get();
    entry->detach = [weakState, raw] {
        auto state = weakState.lock();
        if (!state) return;
        std::lock_guard lock(state->mutex);
        std::erase_if(state->entries, [raw](const auto& p) { return p.get() == raw; });
    };
    std::lock_guard lock(state_->mutex);
    state_->entries.push_back(entry);
    return ObserverToken(entry);
}

void NotificationCenter::post(const std::string& name, const void* sender, std::any userInfo) {
    std::vector<std::shared_ptr<NotificationEntry>> targets;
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
