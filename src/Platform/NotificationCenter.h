#pragma once
#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Base/ObserverToken.h"

namespace Platform {

class RunLoop;

struct Notification {
    std::string name;
    const void* sender = nullptr;
    std::any userInfo;
};

/// A notification name together with the type of the payload it carries, so that poster and
/// observer agree on it at compile time.
template <class T> struct TypedNotification { const char* name; };

/// In-process notifications, delivered on the main thread: a post from the main thread is
/// delivered before `post` returns, one from another thread is queued to the main loop. An
/// observer added with a sender hears only that sender's posts.
class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;

    /// Delivers on `mainLoop`. Without one (a test's own center) every post is delivered at once,
    /// and must come from the thread that made the center.
    explicit NotificationCenter(RunLoop* mainLoop = nullptr);
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    [[nodiscard]] ObserverToken observe(const std::string& name, const void* sender, Handler handler);
    void post(const std::string& name, const void* sender = nullptr, std::any userInfo = {});
    std::size_t observerCount(const std::string& name) const;

    /// Posts `payload` as the notification's typed payload.
    template <class T> void post(const TypedNotification<T>& note, const void* sender, T payload) {
        post(note.name, sender, std::any(std::move(payload)));
    }
    /// Hears the notification with its payload. A post of it that carries something else is a
    /// fault of the poster: it is logged (and stops a debug build), never passed on as nothing.
    template <class T>
    [[nodiscard]] ObserverToken observe(const TypedNotification<T>& note, const void* sender,
                                        std::type_identity_t<std::function<void(const T&)>> handler) {
        return observe(note.name, sender, [handler = std::move(handler)](const Notification& n) {
            if (const T* payload = std::any_cast<T>(&n.userInfo))
                handler(*payload);
            else
                reportWrongPayload(n, typeid(T));
        });
    }

  private:
    struct State;
    static void reportWrongPayload(const Notification& note, const std::type_info& expected);
    static void deliver(State& state, const Notification& note);
    std::shared_ptr<State> state_;
};

} // namespace Platform
