#include "Platform/Posix/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

namespace {
// The handler may only write to a descriptor; the main loop reads it.
int signalFd = -1;

void handle(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (signalFd >= 0) {
        const ssize_t written = ::write(signalFd, &byte, 1);
        static_cast<void>(written);
    }
    errno = saved;
}
} // namespace

struct TerminationSignals::State {
    int fds[2] = {-1, -1};
    struct sigaction oldInt {};
    struct sigaction oldTerm {};
    std::unique_ptr<QSocketNotifier> notifier;
};

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : state_(std::make_unique<State>()) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, state_->fds) != 0) return;
    ::fcntl(state_->fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(state_->fds[1], F_SETFL, O_NONBLOCK);
    signalFd = state_->fds[0];
    state_->notifier = std::make_unique<QSocketNotifier>(state_->fds[1], QSocketNotifier::Read);
    const int readFd = state_->fds[1];
    QObject::connect(state_->notifier.get(), &QSocketNotifier::activated, [readFd, onSignal] {
        unsigned char byte = 0;
        while (::read(readFd, &byte, 1) == 1)
            if (onSignal) onSignal(byte);
    });
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &state_->oldInt);
    ::sigaction(SIGTERM, &action, &state_->oldTerm);
}

TerminationSignals::~TerminationSignals() {
    if (state_->fds[0] < 0) return;
    ::sigaction(SIGINT, &state_->oldInt, nullptr);
    ::sigaction(SIGTERM, &state_->oldTerm, nullptr);
    signalFd = -1;
    state_->notifier.reset();
    ::close(state_->fds[0]);
    ::close(state_->fds[1]);
}

} // namespace Platform
