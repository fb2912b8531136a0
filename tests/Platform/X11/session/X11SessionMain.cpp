// Runs a command on a private X server as the X11 tests see it: Xvfb with two monitors set through
// RandR, a session bus and openbox. Usage: tavrelin_x11_session COMMAND [ARG...]
#include <QCoreApplication>
#include <cstdio>
#include <sys/wait.h>

#include "../X11Session.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [ARG...]\n", argv[0]);
        return 2;
    }
    auto& session = X11Test::Session::get();
    if (!session.startFailure().empty()) {
        std::fprintf(stderr, "%s\n", session.startFailure().c_str());
        return 1;
    }
    if (!session.isRunning()) {
        std::fprintf(stderr, "%s\n", session.skipReason().c_str());
        return 77;
    }
    std::fprintf(stderr, "X session on %s\n", session.display().c_str());
    std::vector<std::string> command(argv + 1, argv + argc);
    const pid_t pid = session.spawn(command, true);
    if (pid < 0) return 127;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
