/*
 * Runs the private X session that the tests share: a virtual server with two monitors, a message
 * bus and a window manager. The first get() starts them in a fixed order, since later programs
 * inherit DISPLAY and the bus address from our environment and the manager needs a running server.
 * Every program goes through spawnWith(). Those from spawn() and startBareServer() are noted in
 * children_ so that the destructor can end them, while run() waits for its own. A start that fails
 * leaves its reason in skip_ or failure_.
 */
#include "X11Session.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

extern char** environ;

namespace X11Test {

namespace {

bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // For "/usr/bin:/bin" the first turn takes places 0 to 8, start becomes 9, and the second turn
    // takes the rest and ends the loop. Empty entries are passed over.
    while (start <= list.size()) {
        const size_t end = list.find(':', start);
        const std::string dir =
            list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

/// Reads one line from `fd` within `limit`; empty on time-out.
std::string readLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    // Fixed once for the whole line, so bytes that trickle in cannot stretch the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{fd, POLLIN, 0};
        // A time-out and an interrupted wait both go back to the deadline check, which decides.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        // The other end closed before a newline came, as when the program dies; the partial line
        // is dropped.
        if (n <= 0) return {};
        if (c == '\n') return line;
        line += c;
    }
}

/// `passFd`, when given, reaches the program as descriptor 3.
pid_t spawnWith(const std::vector<std::string>& argv, int stdoutFd, int passFd = -1) {
    // Holds pointers into argv's strings, ended by the null that the spawn call needs; nothing is
    // copied.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 stands for our own output: the program then writes where we write.
    if (stdoutFd > 1)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else if (stdoutFd < 0)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (stdoutFd != 1) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Nothing of ours leaks into the programs: no descriptors, no blocked or ignored signals.
    if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
    // The actions run in the order they were added, so the copies to 1 and 3 exist before their
    // sources are closed here.
    posix_spawn_file_actions_addclosefrom_np(&actions, passFd >= 0 ? 4 : 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Without these flags the mask and the signal set above would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp() returns its error instead of setting errno. Callers see -1, which must never
    // reach kill(), where it means every process we may signal.
    return rc == 0 ? pid : -1;
}

/// Two monitors side by side, the left one primary: what the displays are made of.
bool setMonitors(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* v = xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 6), nullptr);
    // Monitors that a client can define came with RandR 1.5. The query also tells the server which
    // version we speak.
    bool ok = v && (v->major_version > 1 || v->minor_version >= 5);
    std::free(v);
    const char* names[] = {"TAV-LEFT", "TAV-RIGHT"};
    for (int i = 0; ok && i < 2; ++i) {
        auto* a = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]), nullptr);
        if (!a) {
            ok = false;
            break;
        }
        xcb_randr_monitor_info_t info{};
        info.name = a->atom;
        info.primary = i == 0;
        info.automatic = 0;
        info.nOutput = 0;
        // 0 for the left monitor and one monitor's width for the right, so they touch without
        // overlapping.
        info.x = static_cast<int16_t>(i * Session::monitorWidth);
        info.y = 0;
        info.width = Session::monitorWidth;
        info.height = Session::monitorHeight;
        info.width_in_millimeters = 340;
        info.height_in_millimeters = 270;
        std::free(a);
        // Sent as one plain request: the monitor with no outputs, fixed size.
        struct {
            uint8_t major = 0, minor = 0;
            uint16_t length = 0;
            xcb_window_t window = 0;
            xcb_randr_monitor_info_t info{};
        } request;
        // 8 bytes of header and 24 of monitor; padding from the compiler would shift the fields
        // the server reads. xcb fills in the opcodes and the length.
        static_assert(sizeof(request) == 32);
        request.window = root;
        request.info = info;
        // xcb_send_request() may use the two entries before the one it is given, so the data sits
        // at index 2 behind two spare ones.
        iovec parts[3];
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        xcb_protocol_request_t proto{1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
        xcb_void_cookie_t cookie{xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &proto)};
        // Waits for the server's verdict, so the monitor is in place, or refused, before the next
        // step.
        xcb_generic_error_t* e = xcb_request_check(c, cookie);
        if (e) ok = false;
        std::free(e);
    }
    xcb_disconnect(c);
    return ok;
}

/// Whether the window manager has finished starting: the client list is the last thing openbox
/// publishes, after it took over the windows already there. Clients mapped before then wait seconds.
bool hasWindowManager(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    bool found = false;
    if (!xcb_connection_has_error(c)) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // Asks for the atom only if it exists, so looking does not create it: 0 means that no
        // client has named it yet.
        auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 16, "_NET_CLIENT_LIST"), nullptr);
        if (a && a->atom) {
            auto* p = xcb_get_property_reply(c, xcb_get_property(c, 0, root, a->atom, XCB_ATOM_WINDOW, 0, 1),
                                             nullptr);
            // The type is tested and not the length, since a manager without windows publishes an
            // empty list, which still has the type WINDOW.
            found = p && p->type == XCB_ATOM_WINDOW;
            std::free(p);
        }
        std::free(a);
    }
    xcb_disconnect(c);
    return found;
}

} // namespace

// Built by the first caller and destroyed at normal exit, which is when the programs are ended.
Session& Session::get() {
    static Session session;
    return session;
}

Session::Session() {
    if (!start()) {
        // Covers the failures that leave no text of their own, such as a pipe that could not be
        // made.
        if (skip_.empty() && failure_.empty()) failure_ = "the private X server could not be started";
    }
}

bool Session::start() {
    for (const char* tool : {"Xvfb", "openbox", "xterm", "xdotool", "wmctrl", "dbus-daemon"})
        if (!onPath(tool)) {
            // A missing tool is a reason to skip, not a failure, so it goes into its own text.
            skip_ = std::string("X11 tests skipped: '") + tool +
                    "' is not installed (scripts/setup.sh installs it)";
            return false;
        }
    // The server names its display itself, so parallel test processes never collide.
    int fds[2];
    if (::pipe(fds) != 0) return false;
    xvfb_ = spawnWith({"Xvfb", "-displayfd", "3", "-screen", "0",
                       std::to_string(2 * monitorWidth) + "x" + std::to_string(monitorHeight) + "x24",
                       "-nolisten", "tcp", "+extension", "Composite", "-noreset"},
                      -1, fds[1]);
    ::close(fds[1]);
    // Our copy of the write end is closed by now, so a server that dies early ends the read at
    // once instead of at the deadline.
    const std::string number = readLine(fds[0], eventDeadline);
    ::close(fds[0]);
    if (xvfb_ < 0 || number.empty()) {
        failure_ = "Xvfb did not name its display within " + std::to_string(eventDeadline.count()) + " s";
        return false;
    }
    display_ = ":" + number;
    // spawnWith() hands on our environment, so this has to be set before anything that is to find
    // the server.
    setenv("DISPLAY", display_.c_str(), 1);
    if (!setMonitors(display_)) {
        failure_ = "the X server has no RandR 1.5 monitors";
        return false;
    }
    int busPipe[2];
    if (::pipe(busPipe) != 0) return false;
    // Kept from forking so that bus_ stays the number of the running bus, which the destructor
    // signals.
    bus_ = spawnWith({"dbus-daemon", "--session", "--nofork", "--print-address=3"}, -1, busPipe[1]);
    ::close(busPipe[1]);
    busAddress_ = readLine(busPipe[0], eventDeadline);
    ::close(busPipe[0]);
    // A bus that names no address does not stop the session; the variable is then left as it was.
    if (!busAddress_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1);
    wm_ = spawnWith({"openbox", "--sm-disable"}, -1);
    // A started process is not yet a manager at work, and windows mapped too early would be held
    // up.
    const bool ready = waitUntil([this] { return hasWindowManager(display_); });
    if (!ready) {
        failure_ = "openbox did not take the screen within " + std::to_string(eventDeadline.count()) + " s";
        return false;
    }
    return true;
}

pid_t Session::spawn(const std::vector<std::string>& argv, bool keepStdout) {
    const pid_t pid = spawnWith(argv, keepStdout ? 1 : -1);
    // Only a real process is noted; the destructor passes these numbers to kill().
    if (pid > 0) children_.push_back(pid);
    return pid;
}

int Session::run(const std::vector<std::string>& argv, std::string* output) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    const pid_t pid = spawnWith(argv, out[1]);
    ::close(out[1]);
    std::string text;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + eventDeadline;
    // Reads to the end before waiting for the exit, because a program with much to print would
    // block on a full pipe and never finish.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{out[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) {
            timedOut = true;
            break;
        }
        char buf[512];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (output) *output = text;
    if (pid < 0) return -1;
    // SIGKILL cannot be ignored, so the wait below comes to an end.
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // -1 stands for a time-out or death by a signal; otherwise the program's own exit code is
    // given.
    return !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Session::xtermOfItsOwn(const std::string& name) {
    std::string cls = "Tav";
    // Keeps letters and digits alone: "My App 2" gives the class TavMyApp2 and the file
    // tavmyapp2.desktop.
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) cls += c;
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::filesystem::path folder = std::filesystem::path(data ? data : "/tmp") / "applications";
    std::filesystem::create_directories(folder);
    std::string id = cls;
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
    // The unnamed stream is closed at the end of this statement, so the entry is complete before
    // the caller can start the xterm. StartupWMClass repeats the class given to xterm, which ties
    // its windows to this entry.
    std::ofstream(folder / (id + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=xterm -class " << cls
        << "\nStartupWMClass=" << cls << "\n";
    return {"xterm", "-class", cls};
}

void Session::kill(pid_t pid) {
    // kill() takes 0 for our own process group and -1 for every process we may signal.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    // Once waited for, the number may go to another process, which the destructor must not signal.
    std::erase(children_, pid);
}

int Session::waitForExit(pid_t pid, std::chrono::milliseconds limit) {
    if (pid <= 0) return -1;
    int status = 0;
    // WNOHANG makes each try return at once, leaving the time limit to waitUntil(). A process that
    // outlasts it stays in children_ and is ended with the session.
    const bool ended = waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!ended) return -1;
    std::erase(children_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Session::startBareServer() {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid =
        spawnWith({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, -1, fds[1]);
    ::close(fds[1]);
    const std::string number = readLine(fds[0], eventDeadline);
    ::close(fds[0]);
    // Noted even when no display number came, so a half-started server is ended too. DISPLAY is
    // left alone: the caller gets the name.
    if (pid > 0) children_.push_back(pid);
    return number.empty() ? std::string() : ":" + number;
}

Session::~Session() {
    // All are signalled before any is waited for, so they end side by side.
    for (pid_t pid : children_)
        ::kill(pid, SIGKILL);
    for (pid_t pid : children_)
        ::waitpid(pid, nullptr, 0);
    // The server goes last, after the manager that is its client. SIGTERM lets it remove its lock
    // file and socket.
    for (pid_t pid : {wm_, bus_, xvfb_})
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
}

} // namespace X11Test
