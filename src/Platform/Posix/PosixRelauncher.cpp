#include "Platform/Posix/PosixRelauncher.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform::Posix {

PosixRelauncher::PosixRelauncher(std::string executable, std::vector<std::string> arguments)
    : executable_(std::move(executable)), arguments_(std::move(arguments)) {}

PosixRelauncher::~PosixRelauncher() {
    // Left open on purpose while the process runs: its end is the helper's signal. Closing it
    // here would start the new copy while this one is still shutting down, so only a test's
    // relauncher, released already, gets here with nothing held.
}

void PosixRelauncher::releaseHelper() {
    if (holdFd_ >= 0) ::close(holdFd_);
    holdFd_ = -1;
}

bool PosixRelauncher::relaunchAfterExit() {
    if (executable_.empty() || ::access(executable_.c_str(), X_OK) != 0) return false;
    if (holdFd_ >= 0) return true; // already arranged
    // Everything the helper needs is made before fork: after it only async-signal-safe calls.
    std::vector<char*> argv;
    argv.push_back(executable_.data());
    for (auto& a : arguments_)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    // Close-on-exec, so that no other program this process starts keeps the write end open.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        // A grandchild does the waiting, so that nobody has to reap it and it outlives us.
        ::close(fds[1]);
        ::setsid();
        const pid_t helper = ::fork();
        if (helper != 0) ::_exit(helper < 0 ? 1 : 0);
        char byte;
        ssize_t n;
        do {
            n = ::read(fds[0], &byte, 1);
        } while (n > 0 || (n < 0 && errno == EINTR));
        ::close(fds[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ::close(fds[1]);
        return false;
    }
    holdFd_ = fds[1];
    return true;
}

} // namespace Platform::Posix
