#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/QtGlobal>

namespace TestSupport {

/// How long a test waits for what another process or thread was set to do: a child to start or
/// end, a signal or a post from another thread to arrive, a real timer to fire. Sized for a
/// sanitized start on a loaded two-core machine; a passing run never waits this long, since every
/// wait ends on the event itself.
inline constexpr std::chrono::seconds eventDeadline{60};

/// Collects the messages Qt's log takes while it lives (one at a time).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    /// Whether a message logged so far holds `part`.
    bool contains(const std::string& part) const;
    /// How many messages logged so far hold `part`.
    int count(const std::string& part) const;

  private:
    QtMessageHandler previous_;
};

/// A fresh folder that is removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& child) const { return path_ / child; }

  private:
    std::filesystem::path path_;
};

/// Sets an environment variable (or unsets it, for none) until the object ends, then puts back
/// what was there, so that a test leaves the process as it found it even when it stops early.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

/// A disk that takes no file past `bytes` while it lives: a write past it fails, as on a full disk.
/// Children started meanwhile keep the limit for their life.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    unsigned long previousLimit_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

/// How a child process ended.
struct ChildEnd {
    /// It had not ended when the time was up, and was killed.
    bool timedOut = false;
    /// As waitpid reports it.
    int status = 0;
    /// Its peak resident memory.
    long maxResidentKilobytes = 0;
};
/// Waits for the child `pid` to end, for at most `seconds` (then kills it); woken by its end, not
/// by a clock.
ChildEnd waitForChild(int pid, double seconds);

/// Runs Qt's event loop until `done` holds or `limit` passes; whether it held. It waits for events,
/// looking at `done` again at least every 20 ms for changes that send this process none.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = eventDeadline);

/// How Qt's application event loop ended when run by `execApplication`.
struct LoopEnd {
    /// What `exec()` returned.
    int code = 0;
    /// Nothing ended the loop before the limit, and the guard did (with code 2).
    bool timedOut = false;
};
/// Runs QCoreApplication::exec() until something in the test ends it, or `limit` passes.
LoopEnd execApplication(std::chrono::milliseconds limit = eventDeadline);

/// How long thread `tid` of process `pid` has waited, runnable, for a processor since it started
/// (the kernel's run-queue delay): on a loaded machine, the part of a wall-clock span that the
/// scheduler, not the thread, decided. Zero where the kernel keeps no such account.
std::chrono::nanoseconds runQueueWait(int pid, int tid);
/// The same for the calling thread.
std::chrono::nanoseconds runQueueWaitOfThisThread();

/// A program started with changes to this process's environment (none: the variable is unset),
/// its output (standard output and error together) read as it comes. Killed if still running
/// when the object goes.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::optional<std::string>>& environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// -1 when it could not be started.
    int pid() const { return pid_; }
    /// Reads its output until `text` appears (after what earlier waits found); when it came, or
    /// nothing when `seconds` passed or the output ended first.
    std::optional<std::chrono::steady_clock::time_point> waitForOutput(const std::string& text,
                                                                       double seconds);
    /// Waits for its end (see `waitForChild`).
    ChildEnd end(double seconds);
    /// All it wrote that was read so far.
    const std::string& output() const { return all_; }

  private:
    int pid_ = -1;
    int output_ = -1;
    bool ended_ = false;
    std::string unread_, all_;
};

/// A session bus of the test's own (a dbus-daemon of its own), ended with the object.
class PrivateSessionBus {
  public:
    PrivateSessionBus();
    /// Where clients connect; empty when the daemon did not start.
    const std::string& address() const { return address_; }

  private:
    ChildProcess daemon_;
    std::string address_;
};

/// Bytes the program holds on its heap now; under AddressSanitizer its allocator's count, which
/// leaves out the freed blocks it keeps in quarantine.
long long heapBytes();
/// Whether AddressSanitizer watches this program: its resident size then holds the freed blocks it
/// keeps in quarantine and its shadow memory.
bool underAddressSanitizer();

/// Writes `text` to `file`, creating parent folders.
void writeFile(const std::filesystem::path& file, const std::string& text);
std::string readFile(const std::filesystem::path& file);

} // namespace TestSupport
