/*
 * Runs an external program and collects what it prints, within a time limit. `run` prepares a pipe
 * and the spawn settings, starts the child, then waits in one poll loop on the pipe's read end
 * and, where there is one, on a descriptor for the end of the process. After the loop the order
 * matters: the group is killed on a time-out, then the child is reaped, then its status is read. A
 * failure to start returns the result as it was constructed.
 */
#include "Platform/Posix/PosixToolRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/SystemLocations.h"

extern char** environ;

namespace Platform::Posix {

namespace {

/// A descriptor that becomes readable when the process ends; -1 where the kernel has none.
int toolExitDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Ties both spawn objects to the scope of `run`, so its early return after a failed start destroys
// them too.
struct ToolSpawnActions {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ToolSpawnActions() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~ToolSpawnActions() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

ToolResult PosixToolRunner::run(const std::string& executable, const std::vector<std::string>& arguments,
                                double timeoutSeconds) {
    ToolResult result;
    int out[2];
    // Both ends close on exec, so the tool keeps only the copy that `adddup2` makes as its
    // standard output. A stray write end would keep the pipe from ever reporting its end.
    if (::pipe2(out, O_CLOEXEC) != 0) return result;

    ToolSpawnActions spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&spawn.actions, out[1], 1);
    posix_spawn_file_actions_addopen(&spawn.actions, 2, "/dev/null", O_WRONLY, 0);
    // A group of its own, so a time-out also ends whatever the tool started.
    posix_spawnattr_setpgroup(&spawn.attributes, 0);
    // An ignored signal stays ignored across exec, so SIGPIPE is put back to its default for the
    // tool, whatever this process does with it.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&spawn.attributes, &defaults);
    posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, executable.c_str(), &spawn.actions, &spawn.attributes, argv.data(), environ);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }

    const int exitFd = toolExitDescriptor(pid);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(timeoutSeconds, 0.0));
    // Without an exit descriptor the tool counts as ended from the start, and the loop waits for
    // the output alone.
    bool outputOpen = true, exited = exitFd < 0;
    char buffer[65536];
    // Read until the output closes and the tool has ended (where the kernel can say so), or the time is up.
    while (outputOpen || !exited) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The remainder is cut to whole milliseconds: 0.4 ms left is already a time-out, as is a
        // limit of zero or less.
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd fds[2] = {{out[0], POLLIN, 0}, {exitFd, POLLIN, 0}};
        // `poll` skips negative descriptors. A pipe at its end would otherwise report a hang-up on
        // each turn and make the loop spin.
        if (!outputOpen) fds[0].fd = -1;
        if (exited) fds[1].fd = -1;
        // One wait lasts 60 seconds at most; a limit of 150 seconds is waited out as about 60, 60
        // and 30.
        const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 60000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if (fds[0].revents) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n > 0)
                result.output.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                outputOpen = false;
        }
        if (fds[1].revents) exited = true;
    }
    ::close(out[0]);
    // Comes before `waitpid`: until the child is reaped its number stays taken, so `-pid` cannot
    // name a stranger's group.
    if (result.timedOut) ::kill(-pid, SIGKILL);

    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (exitFd >= 0) ::close(exitFd);
    // A tool ended by a signal or by the time-out leaves `status` at its initial value; the output
    // read so far is kept.
    if (!result.timedOut && waited == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::optional<std::string> PosixToolRunner::shortcutsTool() const {
    const std::string path = SystemLocations::current().shortcutsTool;
    if (path.empty()) return std::nullopt;
    return path;
}

} // namespace Platform::Posix
