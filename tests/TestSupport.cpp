/*
 * Gives tests a hold on the process around them: its log, environment, file size limit, temporary
 * folders, child processes and event loop. LogCapture, ScopedEnv and FileSizeLimit change state
 * the whole process shares and put back what they saved, so overlapping ones must end in reverse
 * order. A ChildProcess writes into a pipe that waitForOutput drains into two buffers, and
 * waitForChild collects its end. PrivateSessionBus is built on the same pipe: it takes its address
 * from the daemon's first line.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// GCC and Clang say in different ways that AddressSanitizer is on.
#if defined(__SANITIZE_ADDRESS__)
#define TAVRELIN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRELIN_TEST_ASAN 1
#endif
#endif
#ifdef TAVRELIN_TEST_ASAN
// The sanitizer runtime's count of live heap bytes; GCC ships no header declaring it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace TestSupport {

namespace {

// Kept outside LogCapture because Qt takes a plain function as its message handler, which has no
// object to reach.
std::vector<std::string>& capturedLines() {
    static std::vector<std::string> lines;
    return lines;
}

void captureLine(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedLines().push_back(message.toStdString());
}

} // namespace

// Emptied before the handler goes in, so a capture never counts lines left by an earlier one.
LogCapture::LogCapture() {
    capturedLines().clear();
    previous_ = qInstallMessageHandler(&captureLine);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
}

bool LogCapture::contains(const std::string& part) const {
    for (const auto& l : capturedLines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

int LogCapture::count(const std::string& part) const {
    // Counts lines, not occurrences: a line that holds `part` twice adds one.
    return static_cast<int>(
        std::count_if(capturedLines().begin(), capturedLines().end(),
                      [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    // The signal would end the writer; ignored, the write fails with an error, as on a full disk.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    previousLimit_ = previous.rlim_cur;
    // Only the soft limit drops. The hard one stays, since an unprivileged process could not raise
    // it again in the destructor.
    const rlimit limit{bytes, previous.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previousLimit_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Put back after the limit is lifted; in the other order a write in between could still raise
    // the signal with its old, possibly fatal, handling.
    std::signal(SIGXFSZ, previousHandler_);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied, since changing the variable may invalidate what getenv returned. A variable that was
    // not set leaves `previous_` without a value, which differs from one set to an empty text.
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (previous_)
        setenv(name_.c_str(), previous_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the six X's, so it needs a buffer of our own, which
    // afterwards holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrelin-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Takes the error instead of letting remove_all throw it out of a destructor; a folder that
    // cannot be removed is left behind.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ChildEnd waitForChild(int pid, double seconds) {
    ChildEnd end;
    // Negative where the kernel does not offer this call; the loop then looks every 10 ms instead.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    struct rusage usage {};
    for (;;) {
        const pid_t done = ::wait4(pid, &end.status, WNOHANG, &usage);
        // Zero means still running. The child is asked about before the clock, so one that has
        // already ended is not reported as timed out even with `seconds` at 0.
        if (done == pid || (done < 0 && errno != EINTR)) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // After the kill, the blocking wait4 reaps the child, so no zombie stays and `status`
            // shows the signal.
            end.timedOut = true;
            ::kill(pid, SIGKILL);
            ::wait4(pid, &end.status, 0, &usage);
            break;
        }
        // The descriptor of the process becomes readable when it ends.
        struct pollfd p {
            pidfd, POLLIN, 0
        };
        // The result of poll is not needed, because wait4 decides at the top of the loop. Each
        // sleep is capped: with 2500 ms left it lasts at most 1000 ms.
        if (pidfd >= 0)
            ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        else
            ::poll(nullptr, 0, 10);
    }
    if (pidfd >= 0) ::close(pidfd);
    end.maxResidentKilobytes = usage.ru_maxrss;
    return end;
}

std::chrono::nanoseconds runQueueWait(int pid, int tid) {
    // schedstat: time on a processor, time waiting for one, time slices; nanoseconds.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
    long long onCpu = 0, waiting = 0;
    // The first number is read only to get to the second. A thread that is gone, or a kernel
    // without this file, gives zero.
    if (!(stat >> onCpu >> waiting)) return std::chrono::nanoseconds{0};
    return std::chrono::nanoseconds{waiting};
}

std::chrono::nanoseconds runQueueWaitOfThisThread() {
    return runQueueWait(static_cast<int>(::getpid()), static_cast<int>(::syscall(SYS_gettid)));
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    // Looked at before the clock, so a condition that already holds succeeds even with a limit of
    // 0.
    while (!done()) {
        const qint64 left = limit.count() - timer.elapsed();
        if (left <= 0) return false;
        QEventLoop loop;
        // Ends this slice of the loop: with 500 ms left it runs 20 ms, with 7 ms left only 7.
        QTimer::singleShot(std::min<qint64>(left, 20), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

LoopEnd execApplication(std::chrono::milliseconds limit) {
    LoopEnd end;
    // Lives only as long as this call, so a guard that did not fire cannot end a loop run later.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        end.timedOut = true;
        QCoreApplication::exit(2);
    });
    guard.start(limit);
    end.code = QCoreApplication::exec();
    return end;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::optional<std::string>>& environment) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const auto eq = kv.find('=');
        // Split at the first '=', since a value may hold more of them: "A=b=c" gives A the value
        // "b=c".
        env[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
    }
    for (const auto& [name, value] : environment)
        if (value)
            env[name] = *value;
        else
            env.erase(name);
    std::vector<std::string> entries;
    for (const auto& [k, v] : env)
        entries.push_back(k + "=" + v);
    // Pointers are taken only once `entries` is complete, because growing it could move the
    // strings they point into. The same holds for `args` below.
    std::vector<char*> envp;
    for (auto& e : entries)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the started program; the copies made
    // as 1 and 2 lack the flag and stay open there. On failure `pid_` and `output_` both stay -1.
    if (argv.empty() || ::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // With our write end closed, reading meets the end of the output once no process holds the
    // other end. That comes at once when the start failed.
    output_ = fds[0];
}

// A child already collected by `end` is not signalled, since its pid may by then belong to another
// process.
ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
}

std::optional<std::chrono::steady_clock::time_point> ChildProcess::waitForOutput(const std::string& text,
                                                                                 double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        if (const auto at = unread_.find(text); at != std::string::npos) {
            // Drops everything through the match, so the next wait starts behind it: after waiting
            // for "ready", "ready port 5" leaves " port 5".
            unread_.erase(0, at + text.size());
            return Clock::now();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (output_ < 0 || left.count() <= 0) return std::nullopt;
        struct pollfd p {
            output_, POLLIN, 0
        };
        // A timeout or an interrupted poll goes round again, where the deadline decides.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(output_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt; // it ended without writing it
        all_.append(chunk, static_cast<std::size_t>(n));
        // Added to what was left over, so a text split between two reads is still found.
        unread_.append(chunk, static_cast<std::size_t>(n));
    }
}

PrivateSessionBus::PrivateSessionBus()
    : daemon_({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, {}) {
    // Waits for the line break, not just for some output, so that the address is whole. With
    // --nofork the daemon stays our direct child and ends with `daemon_`.
    if (!daemon_.waitForOutput("\n", static_cast<double>(eventDeadline.count()))) return;
    const std::string& said = daemon_.output();
    address_ = said.substr(0, said.find('\n'));
}

ChildEnd ChildProcess::end(double seconds) {
    if (pid_ <= 0) return ChildEnd{};
    // Can be set before the wait, because waitForChild kills a child that overruns and reaps it.
    ended_ = true;
    return waitForChild(pid_, seconds);
}

void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// A file that cannot be opened reads as empty text.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool underAddressSanitizer() {
#ifdef TAVRELIN_TEST_ASAN
    return true;
#else
    return false;
#endif
}

long long heapBytes() {
#ifdef TAVRELIN_TEST_ASAN
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    // glibc counts large blocks that it maps on their own apart from the rest, so both figures are
    // added.
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

} // namespace TestSupport
