/*
 * Reports the end of a process through a callback, driven by a pidfd notifier on Qt's loop or,
 * when no pidfd can be opened, by a timer on the given run loop. The caller must keep the handle
 * that watch returns: both callbacks hold it weakly, so releasing or cancelling it stops the
 * report. A null handle means that the pid was not positive or the process was already gone, and
 * the callback is not called.
 */
#include "Platform/Posix/PosixProcessExitWatcher.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform {

namespace {

class PidfdHandle final : public ProcessExitHandle {
  public:
    PidfdHandle(int fd, std::function<void()> onExit) : fd_(fd), onExit_(std::move(onExit)) {}
    ~PidfdHandle() override { cancel(); }

    // Separate from the constructor because the weak pointer exists only once make_shared has
    // finished.
    void arm(const std::weak_ptr<PidfdHandle>& self) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [self] {
            auto handle = self.lock();
            if (!handle || !handle->notifier_) return;
            // Moved out first because cancel clears onExit_. The callback runs last, when the
            // handle is already shut down, and the local shared pointer keeps the handle alive
            // even if the callback drops the caller's reference.
            auto onExit = std::move(handle->onExit_);
            handle->cancel();
            if (onExit) onExit();
        });
    }

    // Can run repeatedly: the null notifier and the -1 descriptor turn the destructor's later call
    // into a no-op.
    void cancel() override {
        if (notifier_) {
            // The notifier may be inside its own signal: let the event loop delete it.
            notifier_->setEnabled(false);
            notifier_->deleteLater();
            notifier_ = nullptr;
        }
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        onExit_ = nullptr;
    }

  private:
    int fd_;
    std::function<void()> onExit_;
    QSocketNotifier* notifier_ = nullptr;
};

class ProbeHandle final : public ProcessExitHandle {
  public:
    ~ProbeHandle() override { cancel(); }
    void cancel() override {
        timer_.cancel();
        onExit_ = nullptr;
    }
    ScopedCancellable timer_;
    std::function<void()> onExit_;
};

} // namespace

bool PosixProcessExitWatcher::isGone(int32_t pid) {
    // Signal 0 delivers nothing and only checks the pid. An exited process that its parent has not
    // reaped still counts as present.
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

std::shared_ptr<ProcessExitHandle> PosixProcessExitWatcher::watch(int32_t pid, std::function<void()> onExit) {
    if (pid <= 0) return nullptr; // 0 and negative pids name process groups, never one process
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0 && errno == ESRCH) return nullptr;
    if (fd >= 0) {
        auto handle = std::make_shared<PidfdHandle>(fd, std::move(onExit));
        handle->arm(handle);
        if (isGone(pid)) return nullptr; // the handle's release closes the pidfd
        return handle;
    }

    // No pidfds here: probe the pid instead. Without them a reused pid cannot be told apart.
    if (isGone(pid)) return nullptr;
    auto handle = std::make_shared<ProbeHandle>();
    handle->onExit_ = std::move(onExit);
    std::weak_ptr<ProbeHandle> weak = handle;
    handle->timer_ = loop_.timer(1.0, 0.5, true, [weak, pid] {
        auto h = weak.lock();
        if (!h || !h->onExit_ || !isGone(pid)) return;
        auto fire = std::move(h->onExit_);
        h->cancel();
        fire();
    });
    return handle;
}

} // namespace Platform
