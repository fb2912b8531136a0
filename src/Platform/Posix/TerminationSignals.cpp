#include "Platform/Posix/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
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
    struct sigaction oldHup {};
    bool tookHup = false;
    // Owned by the application object, which may go first: the process entry takes the signals
    // over before that object exists and gives them back after it is gone.
    QPointer<QSocketNotifier> notifier;
};

TerminationSignals::TerminationSignals() : state_(std::make_unique<State>()) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, state_->fds) != 0) return;
    ::fcntl(state_->fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(state_->fds[1], F_SETFL, O_NONBLOCK);
    signalFd = state_->fds[0];
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &state_->oldInt);
    ::sigaction(SIGTERM, &action, &state_->oldTerm);
    // A closed terminal or an ended session hangs up; started with nohup, the app keeps ignoring it.
    ::sigaction(SIGHUP, nullptr, &state_->oldHup);
    if (state_->oldHup.sa_handler != SIG_IGN) {
        ::sigaction(SIGHUP, &action, nullptr);
        state_->tookHup = true;
    }
}

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : TerminationSignals() {
    listen(std::move(onSignal));
}

void TerminationSignals::listen(std::function<void(int)> onSignal) {
    if (state_->fds[0] < 0) return;
    // The socket holds what came before; the notifier reports it on the loop's first turn.
    delete state_->notifier.data();
    state_->notifier =
        new QSocketNotifier(state_->fds[1], QSocketNotifier::Read, QCoreApplication::instance());
    const int readFd = state_->fds[1];
    QObject::connect(state_->notifier.data(), &QSocketNotifier::activated, [readFd, onSignal] {
        unsigned char byte = 0;
        while (::read(readFd, &byte, 1) == 1)
            if (onSignal) onSignal(byte);
    });
}

TerminationSignals::~TerminationSignals() {
    if (state_->fds[0] < 0) return;
    ::sigaction(SIGINT, &state_->oldInt, nullptr);
    ::sigaction(SIGTERM, &state_->oldTerm, nullptr);
    if (state_->tookHup) ::sigaction(SIGHUP, &state_->oldHup, nullptr);
    signalFd = -1;
    delete state_->notifier.data();
    ::close(state_->fds[0]);
    ::close(state_->fds[1]);
}

} // namespace Platform
