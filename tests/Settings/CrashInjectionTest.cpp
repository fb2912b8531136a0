// A writer of the settings is killed with SIGKILL at random moments and started again over the same
// folder; after every kill the files must hold what it had flushed, or a later state of it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CrashInjection/SettingsWorkload.h"
#include "Platform/Support/PlistJson.h"
#include "TestSupport.h"

extern char** environ;

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace CrashInjectionTestFile {

namespace {

std::uint64_t crashEnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

struct CrashFigures {
    std::uint64_t kills = 0;
    std::uint64_t runsToEnd = 0;
    std::uint64_t operations = 0;
    std::uint64_t statesChecked = 0;
    std::uint64_t temporariesLeft = 0;
    std::uint64_t lost = 0;
};

/// One started writer: its pid and the read end of its report pipe.
struct CrashChild {
    pid_t pid = -1;
    int reports = -1;
};

CrashChild startCrashChild(const std::filesystem::path& folder, std::uint64_t seed, std::uint64_t first,
                           std::uint64_t count) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 drops close-on-exec, so the child keeps exactly this end as fd 3.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const std::string program = TAVRELIN_CRASH_CHILD;
    std::vector<std::string> args{
        program, folder.string(), std::to_string(seed), std::to_string(first), std::to_string(count), "3"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

/// Reads whole lines from a pipe.
class CrashLineReader {
  public:
    explicit CrashLineReader(int fd) : fd_(fd) {}
    bool next(std::string& line) {
        for (;;) {
            if (auto at = buffer_.find('\n'); at != std::string::npos) {
                line = buffer_.substr(0, at);
                buffer_.erase(0, at + 1);
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false; // a cut last line is dropped: the child died writing it
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

  private:
    int fd_;
    std::string buffer_;
};

std::vector<std::string> crashFilesMatching(const std::filesystem::path& folder, const std::string& part) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().find(part) != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

} // namespace

TEST(CrashInjection, KilledWriterKeepsEveryFlushedState) {
    const std::uint64_t seed = crashEnvNumber("TAVRELIN_CRASH_SEED", 20261216);
    const std::uint64_t totalOps = crashEnvNumber("TAVRELIN_CRASH_OPERATIONS", 1500);
    const std::uint64_t plannedKills = std::max<std::uint64_t>(1, crashEnvNumber("TAVRELIN_CRASH_KILLS", 60));
    TestSupport::TempDir root;
    const auto folder = root / "config";
    std::mt19937_64 killer(seed);
    CrashFigures figures;

    // Digest of the state after each operation, as the writer reported it; index 0 is the empty start.
    std::map<std::uint64_t, std::uint64_t> states;
    {
        SettingsWorkload::Stack empty(folder);
        states[0] = SettingsWorkload::digest(empty.describe());
    }
    std::uint64_t nextOp = 1;
    while (nextOp <= totalOps && !::testing::Test::HasFatalFailure()) {
        const std::uint64_t count = totalOps - nextOp + 1;
        const std::uint64_t meanRun = std::max<std::uint64_t>(2, totalOps / plannedKills);
        const std::uint64_t killAfter =
            std::uniform_int_distribution<std::uint64_t>(1, 2 * meanRun - 1)(killer);
        const CrashChild child = startCrashChild(folder, seed, nextOp, count);
        ASSERT_GT(child.pid, 0) << "cannot start " << TAVRELIN_CRASH_CHILD;

        CrashLineReader reader(child.reports);
        std::uint64_t lastFlushed = nextOp - 1; // what it opened was already lasting
        std::uint64_t lastReported = nextOp - 1;
        std::uint64_t reportedNow = 0;
        bool killed = false, finished = false;
        std::string line;
        while (reader.next(line)) {
            std::istringstream in(line);
            char kind = 0;
            std::uint64_t index = 0;
            std::string hex;
            in >> kind >> index >> hex;
            if (kind == 'L') {
                // The writer must open exactly what the last check read.
                ++figures.statesChecked;
                EXPECT_EQ(index, nextOp - 1);
                EXPECT_EQ(std::stoull(hex, nullptr, 16), states[nextOp - 1])
                    << "the restarted writer read another state than the files hold";
            } else if (kind == 'S') {
                states[index] = std::stoull(hex, nullptr, 16);
                lastReported = index;
                ++figures.operations;
                if (++reportedNow == killAfter && !killed) {
                    ::kill(child.pid, SIGKILL);
                    killed = true;
                }
            } else if (kind == 'F') {
                lastFlushed = index;
            } else if (kind == 'D') {
                finished = true;
            }
        }
        ::close(child.reports);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++figures.kills;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && finished)
                << "the writer failed on its own (status " << status << ")";
            ++figures.runsToEnd;
        }

        // Every file parses, and none was set aside as damaged.
        for (const auto& name : crashFilesMatching(folder, ".json")) {
            if (name.find(".tmp-") != std::string::npos) continue;
            const auto text = TestSupport::readFile(folder / name);
            EXPECT_TRUE(name.find(".damaged-") == std::string::npos) << name;
            EXPECT_TRUE(Platform::PlistJson::decodeDomain(text).has_value()) << name << " does not parse";
        }
        figures.temporariesLeft += crashFilesMatching(folder, ".tmp-").size();

        // Opening again sweeps what the killed write left, and reads a state the writer reported
        // at or after its last flush.
        SettingsWorkload::Stack reopened(folder);
        EXPECT_TRUE(crashFilesMatching(folder, ".tmp-").empty()) << "a temporary file outlived the next open";
        const std::string description = reopened.describe();
        const std::uint64_t found = SettingsWorkload::digest(description);
        ++figures.statesChecked;
        std::optional<std::uint64_t> match;
        for (std::uint64_t m = lastReported + 1; m-- > lastFlushed;)
            if (states[m] == found) {
                match = m;
                break;
            }
        if (!match) {
            ++figures.lost;
            ADD_FAILURE() << "after operation " << lastReported << " (flushed through " << lastFlushed
                          << ") the files hold a state the writer never had at or after its flush:\n"
                          << description;
            match = lastReported;
            states[lastReported] = found;
        }
        for (auto it = states.upper_bound(*match); it != states.end();)
            it = states.erase(it);
        nextOp = *match + 1;
    }
    std::cout << "CrashInjection figures: kills " << figures.kills << ", runs to the end "
              << figures.runsToEnd << ", operations " << figures.operations << ", states checked "
              << figures.statesChecked << ", temporary files left by kills and swept "
              << figures.temporariesLeft << ", lost " << figures.lost << std::endl;
    ::testing::Test::RecordProperty("kills", static_cast<int>(figures.kills));
    ::testing::Test::RecordProperty("operations", static_cast<int>(figures.operations));
    ::testing::Test::RecordProperty("statesChecked", static_cast<int>(figures.statesChecked));
    ::testing::Test::RecordProperty("lost", static_cast<int>(figures.lost));
    EXPECT_EQ(figures.lost, 0u);
    EXPECT_GT(figures.kills, 0u) << "no writer was killed: the run proves nothing";
}

namespace {

/// One opening of the settings in a process of its own, as a start of the app reads them: the
/// digest of every setting as the stores read it, or nothing when it did not end well in time.
struct CrashOpening {
    std::optional<std::uint64_t> digest;
    TestSupport::ChildEnd end;
};

CrashOpening openInChild(const std::filesystem::path& folder, std::uint64_t seed, std::uint64_t first,
                         std::uint64_t count) {
    CrashOpening out;
    const CrashChild child = startCrashChild(folder, seed, first, count);
    if (child.pid <= 0) return out;
    // Generous for a loaded machine; a start that blocks never ends at all.
    out.end = TestSupport::waitForChild(child.pid, 120);
    CrashLineReader reader(child.reports);
    std::string line;
    std::optional<std::uint64_t> last;
    while (reader.next(line)) {
        std::istringstream in(line);
        char kind = 0;
        std::uint64_t index = 0;
        std::string hex;
        in >> kind >> index >> hex;
        if (kind == 'L' || kind == 'S') last = std::stoull(hex, nullptr, 16);
        if (kind == 'D' && WIFEXITED(out.end.status) && WEXITSTATUS(out.end.status) == 0) out.digest = last;
    }
    ::close(child.reports);
    return out;
}

} // namespace

TEST(FileDefaults, ADamagedFileIsReplacedByTheLastGoodGenerationWithEverySettingInForce) {
    const std::uint64_t seed = 20261217;
    TestSupport::TempDir root;
    const auto folder = root / "config";
    const auto file = folder / "com.tavrelin.app.json";
    // A user's settings, built by the stores; then a start that reads them keeps them as the generation.
    const CrashOpening built = openInChild(folder, seed, 1, 120);
    ASSERT_TRUE(built.digest.has_value());
    const CrashOpening read = openInChild(folder, seed, 121, 0);
    ASSERT_EQ(read.digest, built.digest);

    const std::string whole = TestSupport::readFile(file);
    for (const std::string& damaged : {whole.substr(0, whole.size() / 3), whole + "\x01", std::string("{")}) {
        TestSupport::writeFile(file, damaged);
        const CrashOpening restored = openInChild(folder, seed, 121, 0);
        EXPECT_EQ(restored.digest, built.digest) << "the settings in force after the damage differ";
        // The file holds them again, and the damaged one is kept as it was.
        EXPECT_TRUE(Platform::PlistJson::decodeDomain(TestSupport::readFile(file)).has_value());
        bool kept = false;
        for (const auto& name : crashFilesMatching(folder, ".damaged-"))
            if (TestSupport::readFile(folder / name) == damaged) kept = true;
        EXPECT_TRUE(kept);
    }
}

TEST(FileDefaults, AFifoOrADeviceInPlaceOfTheSettingsFileIsRefusedAtOnce) {
    struct Row {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Row rows[] = {
        {"FIFO", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"link to /dev/zero",
         [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); }},
        {"link to a FIFO elsewhere",
         [](const std::filesystem::path& f) {
             ASSERT_EQ(::mkfifo((f.string() + ".fifo").c_str(), 0600), 0);
             std::filesystem::create_symlink(f.string() + ".fifo", f);
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TestSupport::TempDir root;
        const auto folder = root / "config";
        std::filesystem::create_directories(folder);
        const auto file = folder / "com.tavrelin.app.json";
        r.make(file);
        const CrashOpening opened = openInChild(folder, 1, 1, 20);
        EXPECT_FALSE(opened.end.timedOut) << "the start blocked";
        EXPECT_TRUE(opened.digest.has_value()) << "the start failed, status " << opened.end.status;
        // Reading a device until memory runs out took hundreds of megabytes; a start takes a few dozen.
        EXPECT_LT(opened.end.maxResidentKilobytes, 256 * 1024);
        // Nothing there was replaced.
        std::error_code ec;
        EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)));
    }
    EXPECT_TRUE(std::filesystem::exists("/dev/zero"));
}

} // namespace CrashInjectionTestFile
