// What the X11 workspace does: requests to the window manager, hiding, the ends of apps, processes.
#include "Platform/X11/X11WorkspaceActs.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include "Platform/SystemLocations.h"
#include "Platform/X11/AppLaunch.h"
#include "Platform/X11/X11Connection.h"

// POSIX has the program declare this itself; spawn passes it to AppLaunch::environment as the base
// for the child's variables.
extern char** environ;

namespace Platform::X11 {

namespace {
constexpr uint32_t x11SourcePager = 2; // requests on behalf of a pager or taskbar, as the user's own
constexpr uint32_t x11IconicState = 3;
} // namespace

X11WorkspaceActs::X11WorkspaceActs(Connection& x, RunLoop& loop) : x_(x), loop_(loop) {}

X11WorkspaceActs::~X11WorkspaceActs() {
    // Tasks that appsEnded posted may still be queued in the loop; after this their alive.get()
    // gives null and they do nothing.
    life_.end();
}

void X11WorkspaceActs::activateWindow(uint32_t id) {
    // Stored before the request goes out, so a seenShown(id) on another thread finds it however
    // quickly the manager answers. A newer request overwrites it, and seenShown for the older
    // window then leaves the newer id in place.
    activationAsked_ = id;
    x_.sendRootMessage(id, x_.atom(Atom::netActiveWindow), {x11SourcePager, XCB_CURRENT_TIME, 0});
}

void X11WorkspaceActs::minimizeWindow(uint32_t id) {
    x_.sendRootMessage(id, x_.atom(Atom::wmChangeState), {x11IconicState});
}

void X11WorkspaceActs::closeWindow(uint32_t id) {
    // The order of the fields differs from the activation request: here the time comes first and
    // the source second.
    x_.sendRootMessage(id, x_.atom(Atom::netCloseWindow), {XCB_CURRENT_TIME, x11SourcePager});
}

void X11WorkspaceActs::restackAbove(uint32_t id) {
    // The 0 names no sibling window, so the window goes above the whole stack and not just above
    // one other.
    x_.sendRootMessage(id, x_.atom(Atom::netRestackWindow), {x11SourcePager, 0, XCB_STACK_MODE_ABOVE});
}

void X11WorkspaceActs::moveResizeWindow(uint32_t id, const uint32_t (&ext)[4], const Rect& o,
                                        std::optional<Point> origin, std::optional<Size> size) {
    // Positions and sizes name the frame; the request names the client inside it (static gravity).
    uint32_t flags = 10 | (x11SourcePager << 12);
    // Bits 8 to 11 of the flags tell the manager which of x, y, width and height count. A part not
    // given stays 0 here with its bits clear, so a move alone gives flags 0x230A and does not
    // shrink the window to nothing.
    int32_t x = 0, y = 0;
    uint32_t w = 0, h = 0;
    if (origin) {
        flags |= (1u << 8) | (1u << 9);
        // The client lies inside the frame by the left and top decorations. With the frame asked
        // at (100, 50), a screen origin of (0, 0), left 4 and top 30, the client goes to (104,
        // 80).
        x = static_cast<int32_t>(origin->x + o.x + ext[0]);
        y = static_cast<int32_t>(origin->y + o.y + ext[2]);
    }
    if (size) {
        flags |= (1u << 10) | (1u << 11);
        // Both side decorations come off the frame's width: 800 with 4 on each side leaves 792.
        // The floor of 1 keeps a frame smaller than its decorations from turning negative, which
        // the unsigned cast could not represent.
        w = static_cast<uint32_t>(std::max(1.0, size->width - ext[0] - ext[1]));
        h = static_cast<uint32_t>(std::max(1.0, size->height - ext[2] - ext[3]));
    }
    // Coordinates left of or above the root's origin are negative; the casts keep their 32 bits,
    // which the receiver reads as signed.
    x_.sendRootMessage(id, x_.atom(Atom::netMoveResizeWindow),
                       {flags, static_cast<uint32_t>(x), static_cast<uint32_t>(y), w, h});
}

void X11WorkspaceActs::markHidden(int32_t key, std::vector<uint32_t> minimized) {
    hiddenApps_.insert(key);
    // Copied before the vector is moved from on the next line; the other order would insert
    // nothing.
    beingHidden_.insert(minimized.begin(), minimized.end());
    hiddenWindows_[key] = std::move(minimized);
}

std::vector<uint32_t> X11WorkspaceActs::markShown(int32_t key) {
    // Erased before the lookup, so an app marked hidden with no stored windows also stops counting
    // as hidden.
    hiddenApps_.erase(key);
    const auto it = hiddenWindows_.find(key);
    if (it == hiddenWindows_.end()) return {};
    std::vector<uint32_t> windows = std::move(it->second);
    hiddenWindows_.erase(it);
    // Windows the manager never got round to minimizing must leave this set too, or isBeingHidden
    // would stay true for them after the app shows again.
    for (const uint32_t id : windows)
        beingHidden_.erase(id);
    return windows;
}

std::shared_ptr<ProcessExitHandle> X11WorkspaceActs::watchApp(int32_t key, std::function<void()> onExit) {
    // The caller gets the only lasting reference, since the list keeps a weak one. Dropping the
    // handle therefore ends the wait.
    auto handle = std::make_shared<OnceExitHandle>(std::move(onExit));
    // Dropped waits are cleared out on each new one, so the list does not grow while no app ends.
    std::erase_if(appExitWatches_, [](const auto& w) { return w.second.expired(); });
    appExitWatches_.emplace_back(key, handle);
    return handle;
}

void X11WorkspaceActs::appsEnded(const std::vector<int32_t>& keys) {
    // The windows markShown returns are ignored here: the app is gone and there is nothing to
    // restore.
    for (const int32_t key : keys)
        markShown(key);
    // Callbacks are posted, not called, so none can change appExitWatches_ while it is being
    // walked. Each task carries its own weak handle and does not depend on the entry erased below.
    for (const int32_t key : keys)
        for (const auto& [watched, weak] : appExitWatches_)
            if (watched == key)
                loop_.post([alive = life_.weak(), weak = weak] {
                    if (!alive.get()) return;
                    // Locked only when the task runs, so a handle dropped between the post and
                    // this turn stays silent.
                    if (auto handle = weak.lock()) handle->fire();
                });
    std::erase_if(appExitWatches_, [&](const auto& w) {
        return w.second.expired() || std::find(keys.begin(), keys.end(), w.first) != keys.end();
    });
}

void X11WorkspaceActs::keepLaunchedExit(int32_t pid, std::shared_ptr<ProcessExitHandle> handle) {
    // An earlier handle under the same pid is replaced. The entry is also what makes isOurChild
    // true, so it has to stay until the process is reaped.
    launchedExits_[pid] = std::move(handle);
}

// A pid of 0 or below names no single process and is not tried. If the system call fails, as for a
// process already gone, fd_ is -1 as well and isHeld is false.
X11WorkspaceActs::HeldProcess::HeldProcess(int32_t pid)
    : pid_(pid), fd_(pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1) {}

X11WorkspaceActs::HeldProcess::~HeldProcess() {
    if (fd_ >= 0) ::close(fd_);
}

// The source gives up its descriptor, so just one destructor closes it. Its pid_ stays readable,
// but it no longer holds anything.
X11WorkspaceActs::HeldProcess::HeldProcess(HeldProcess&& other) noexcept
    : pid_(other.pid_), fd_(std::exchange(other.fd_, -1)) {}

bool X11WorkspaceActs::HeldProcess::signal(int signal) const {
    // Signal 0 delivers nothing and only tells whether the process can still be signalled.
    return fd_ >= 0 && ::syscall(SYS_pidfd_send_signal, fd_, signal, nullptr, 0) == 0;
}

std::optional<int32_t> X11WorkspaceActs::spawn(const DesktopEntry& entry,
                                               const std::vector<std::string>& targets, std::string* error) {
    const auto argv = DesktopEntries::execArguments(entry, targets);
    if (!argv) {
        *error = "The application \"" + entry.name + "\" has no command that can be started.";
        return std::nullopt;
    }
    // These pointers lead into the strings of argv, which must stay alive and unchanged until
    // posix_spawnp returns. The same holds for envp and environment below.
    std::vector<char*> args;
    for (const auto& a : *argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Where and with what a desktop's launcher starts it: the entry's folder or the home folder, and
    // none of the variables that were set for Tavrelin alone.
    const std::string folder = AppLaunch::workingFolder(entry, SystemLocations::fromEnvironment().homeFolder);
    std::vector<std::string> environment = AppLaunch::environment(environ, folder);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder is changed in the child alone; this process keeps its own, which all its threads
    // share.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session, so a signal to our group does not reach it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    // The child would otherwise inherit the signals blocked in the calling thread and might never
    // see a SIGTERM.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    pid_t pid = 0;
    // A program name without a slash is looked up in PATH. The error number is the return value,
    // so rc is what strerror needs, not errno.
    const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *error = "The application \"" + entry.name + "\" could not be started: " + std::strerror(rc) + ".";
        return std::nullopt;
    }
    return pid;
}

} // namespace Platform::X11
