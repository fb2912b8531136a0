#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Platform/RunLoop.h"

/// Bridges one completion-handler call into a single answer: the first of the service's result
/// and a time-out wins, later calls find nothing to resume. Resuming releases the waiter, so a
/// service that never answers holds on to nothing but this small record.
/// What every waiter can be asked, whatever it waits for.
class ResumeOnceBase {
  public:
    virtual ~ResumeOnceBase() = default;
    /// Drops the waiter without answering it.
    virtual void cancel() = 0;
};

template <class T> class ResumeOnce final : public ResumeOnceBase {
  public:
    using Continuation = std::function<void(std::optional<T>)>;
    explicit ResumeOnce(Continuation cont) : cont_(std::move(cont)) {}

    /// Hands `value` to the waiter the first time; true when it did.
    bool resume(std::optional<T> value) {
        Continuation cont;
        {
            std::lock_guard<std::mutex> guard(lock_);
            cont = std::move(cont_);
            cont_ = nullptr;
        }
        if (!cont) return false;
        cont(std::move(value));
        return true;
    }
    void cancel() override {
        std::lock_guard<std::mutex> guard(lock_);
        cont_ = nullptr;
    }
    bool isPending() const {
        std::lock_guard<std::mutex> guard(lock_);
        return static_cast<bool>(cont_);
    }

  private:
    mutable std::mutex lock_;
    Continuation cont_;
};

/// Starts `start` with a resume function and answers `done` on the main loop with the service's
/// value, or with none when `seconds` pass first. The service may answer on any thread, late or
/// never; its late answer is dropped. The returned record cancels the wait.
template <class T>
std::shared_ptr<ResumeOnce<T>>
withTimeout(Platform::RunLoop& loop, double seconds,
            const std::function<void(std::function<void(std::optional<T>)>)>& start,
            std::function<void(std::optional<T>)> done) {
    auto once = std::make_shared<ResumeOnce<T>>(std::move(done));
    Platform::RunLoop* mainLoop = &loop;
    // Held strongly: a service that drops its completion without calling it is answered too.
    const Platform::Cancellable timeout = loop.postAfter(seconds, [once] { once->resume(std::nullopt); });
    start([once, timeout, mainLoop](std::optional<T> value) {
        // Answers may come from any thread; the waiter lives on the main loop.
        mainLoop->post([once, timeout, value = std::move(value)]() mutable {
            if (once->resume(std::move(value))) timeout.cancel();
        });
    });
    return once;
}
