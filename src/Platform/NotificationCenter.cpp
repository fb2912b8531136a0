/*
 * Observers are kept in a shared state and matched by name and sender when a notification is
 * posted. A post from the main thread calls the handlers before it returns; one from another
 * thread is handed to the main loop, if there is one. Tokens and queued posts hold the state
 * weakly, so either may outlive the center.
 */
#include "Platform/NotificationCenter.h"

#include <QLoggingCategory>
#include <algorithm>
#include <atomic>
#include <cassert>
#include <thread>

#include "Platform/RunLoop.h"

Q_LOGGING_CATEGORY(lcNotifications, "tavrelin.notifications")

namespace Platform {

struct NotificationEntry : ObserverLink {
    std::string name;
    const void* sender = nullptr;
    NotificationCenter::Handler handler;
};

struct NotificationCenter::State {
    RunLoop* mainLoop = nullptr;
    // The thread that made the center; it stands for the main thread only when no loop was given.
    std::thread::id owner = std::this_thread::get_id();
    mutable std::recursive_mutex mutex;
    std::vector<std::shared_ptr<NotificationEntry>> entries;

    bool onMainThread() const {
        return mainLoop ? mainLoop->isMainThread() : std::this_thread::get_id() == owner;
    }
};

NotificationCenter::NotificationCenter(RunLoop* mainLoop) : state_(std::make_shared<State>()) {
    state_->mainLoop = mainLoop;
}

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
    // Weak because the state owns the entry and the entry owns this closure; a strong reference
    // would form a cycle and keep the state alive.
    std::weak_ptr<State> weakState = state_;
    // Used only to compare addresses, never dereferenced by the closure.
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
    Notification note{name, sender, std::move(userInfo)};
    // Without a main loop the post is delivered right here, whatever the thread, and `deliver`
    // asserts that it is the owner's.
    if (state_->mainLoop && !state_->mainLoop->isMainThread()) {
        // Observers live on the main thread; they hear this on its next turn, if the center is still there.
        std::weak_ptr<State> weak = state_;
        state_->mainLoop->post([weak, note = std::move(note)] {
            if (auto state = weak.lock()) deliver(*state, note);
        });
        return;
    }
    deliver(*state_, note);
}

void NotificationCenter::deliver(State& state, const Notification& note) {
    assert(state.onMainThread() && "notifications are delivered on the main thread");
    // Matching entries are copied so that handlers run without the lock and may add or remove
    // observers. One added during delivery first hears the next post. A null sender on the entry
    // matches every post, while a post with a null sender reaches only those entries.
    std::vector<std::shared_ptr<NotificationEntry>> targets;
    {
        std::lock_guard lock(state.mutex);
        for (const auto& e : state.entries)
            if (e->name == note.name && (e->sender == nullptr || e->sender == note.sender))
                targets.push_back(e);
    }
    // An observer removed by an earlier handler of this same post is not called.
    for (const auto& e : targets)
        if (e->active) e->handler(note);
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<std::size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                                  [&](const auto& e) { return e->name == name; }));
}

// Logs both type names, or "nothing" for an empty payload, then stops in builds with assertions;
// with `NDEBUG` it just logs and returns.
void NotificationCenter::reportWrongPayload(const Notification& note, const std::type_info& expected) {
    const char* carried = note.userInfo.has_value() ? note.userInfo.type().name() : "nothing";
    qCCritical(lcNotifications, "Notification %s carries %s where %s was expected; not delivered",
               note.name.c_str(), carried, expected.name());
    assert(false && "a notification carries a payload of the wrong type");
}

} // namespace Platform
