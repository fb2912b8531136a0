// The program itself under the ways a desktop ends or floods it: a termination at once after the
// start, one in the middle of a flood of window events, and an exit() from inside the event loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sys/wait.h>
#include <thread>

#include "App/Root/ProcessEntry.h"
#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Posix/FileDefaultsProvider.h"
#include "Platform/Support/PlistJson.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ProcessEntryExitTestFile {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

/// The app started on the simulated desktop, offscreen, over a settings folder of its own.
class RunningApp : public TestSupport::ChildProcess {
  public:
    RunningApp(const fs::path& configHome, const fs::path& scenario,
               std::map<std::string, std::optional<std::string>> more = {})
        : ChildProcess({TAVRELIN_APP_BINARY}, withDefaults(configHome, scenario, std::move(more))) {}

  private:
    static std::map<std::string, std::optional<std::string>>
    withDefaults(const fs::path& configHome, const fs::path& scenario,
                 std::map<std::string, std::optional<std::string>> more) {
        more.insert({{"XDG_CONFIG_HOME", configHome.string()},
                     {"TAVRELIN_DESKTOP", "sim"},
                     {"TAVRELIN_SCENARIO", scenario.string()},
                     {"QT_QPA_PLATFORM", "offscreen"},
                     {"TAVRELIN_SIM_VIEW", std::nullopt}});
        return more;
    }
};

/// Whether the process has taken SIGTERM over (its handler is installed).
bool catchesTermination(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

/// A user's settings, with Setup done.
Platform::PlistValue::Dictionary userSettings() {
    using Platform::PlistValue;
    return {
        {"setupCompleted", true},
        {"onboardingCompleted", true},
        {"iconSize", 56},
        {"hidingMode", "autoHide"},
        {"pinnedAppsPerBarMigrated", true},
        {"pinnedAppsByBar",
         PlistValue::Dictionary{{"SIM-DISPLAY-1/first", PlistValue::Array{PlistValue::Dictionary{
                                                            {"bundleID", "com.example.mail"},
                                                            {"path", "/Applications/Mail.app"}}}}}},
    };
}

/// Every setting written before is still there, with its value, in a file that reads.
void expectSettingsIntact(const fs::path& file) {
    const auto read = Platform::PlistJson::decodeDomain(TestSupport::readFile(file));
    ASSERT_TRUE(read.has_value()) << TestSupport::readFile(file);
    for (const auto& [key, value] : userSettings()) {
        ASSERT_TRUE(read->count(key)) << key;
        EXPECT_EQ(read->at(key), value) << key;
    }
}

const char* oneDisplayScenario = R"({"displays": [{"id": 1, "bounds": [0, 0, 1440, 900]}],
    "apps": [{"pid": 201, "bundleID": "com.example.mail", "bundlePath": "/Applications/Mail.app", "name": "Mail",
              "windows": [{"id": 11, "frame": [100, 100, 600, 400], "title": "Inbox"}]}],
    "permissions": {"accessibility": true, "screenRecording": true})";

} // namespace

TEST(ProcessEntry, ATerminationAtOnceAfterTheStartLeavesTheSettingsIntact) {
    TestSupport::TempDir dir;
    const auto file = dir / "config/tavrelin/com.tavrelin.app.json";
    TestSupport::writeFile(file, Platform::PlistJson::encodeDomain(userSettings()));
    TestSupport::writeFile(dir / "scenario.json", std::string(oneDisplayScenario) + "}");
    RunningApp app(dir / "config", dir / "scenario.json");
    ASSERT_GT(app.pid(), 0);
    // The first thing the program does is to take the signal over; it is sent the moment it has.
    const auto deadline = Clock::now() + TestSupport::eventDeadline;
    while (!catchesTermination(app.pid()) && Clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(catchesTermination(app.pid()));
    ::kill(app.pid(), SIGTERM);
    const auto end = app.end(60);
    ASSERT_FALSE(end.timedOut) << app.output();
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0)
        << "status " << end.status
        << " (a signal ended it: " << (WIFSIGNALED(end.status) ? WTERMSIG(end.status) : 0) << ")";
    expectSettingsIntact(file);
}

TEST(ProcessEntry, ATerminationDuringAFloodOfWindowEventsIsAnsweredWithinASecond) {
    TestSupport::TempDir dir;
    const auto file = dir / "config/tavrelin/com.tavrelin.app.json";
    TestSupport::writeFile(file, Platform::PlistJson::encodeDomain(userSettings()));
    // Thirty thousand title changes of one window, ten thousand a second, from the start on: three
    // seconds of flood outlast the one second the answer may take, and the sanitized app reads them
    // in a third of the processor time a hundred thousand took, which a busy machine cannot spare.
    std::string scenario = std::string(oneDisplayScenario) + R"(, "timeline": [)";
    for (int i = 0; i < 30000; ++i) {
        char event[128];
        std::snprintf(event, sizeof event,
                      R"(%s{"at": %.4f, "event": "setTitle", "window": 11, "title": "t%d"})", i ? "," : "",
                      i * 0.0001, i);
        scenario += event;
    }
    scenario += "]}";
    TestSupport::writeFile(dir / "scenario.json", scenario);
    RunningApp app(dir / "config", dir / "scenario.json");
    ASSERT_GT(app.pid(), 0);
    ASSERT_TRUE(app.waitForOutput("plays a timeline of 30000 events", 120)) << app.output();
    // The flood runs for three seconds from here; the termination comes at its start. The promise is
    // held on the time the app's main thread and this one were not kept from a processor: on a busy
    // machine the scheduler alone may hold either for a second.
    const auto appWaited = TestSupport::runQueueWait(app.pid(), app.pid());
    const auto weWaited = TestSupport::runQueueWaitOfThisThread();
    const auto sent = Clock::now();
    ::kill(app.pid(), SIGTERM);
    const auto answered = app.waitForOutput("Asked to stop by signal 15; the settings are saved", 60);
    ASSERT_TRUE(answered.has_value()) << app.output();
    // (An app that has ended since keeps its account until it is reaped; were it gone, nothing is taken off.)
    const auto scheduler = std::max(TestSupport::runQueueWait(app.pid(), app.pid()), appWaited) - appWaited +
                           TestSupport::runQueueWaitOfThisThread() - weWaited;
    const double seconds = std::chrono::duration<double>(*answered - sent).count();
    const double ours = seconds - std::chrono::duration<double>(scheduler).count();
    std::cout << "The termination was answered after " << seconds * 1000 << " ms, " << (seconds - ours) * 1000
              << " ms of them waiting for a processor" << std::endl;
    EXPECT_LT(ours, 1.0);
    const auto end = app.end(60);
    ASSERT_FALSE(end.timedOut) << app.output();
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << "status " << end.status;
    expectSettingsIntact(file);
}

TEST(ProcessEntry, AStopWhileAFolderIsReadEndsWithinASecondWithTheSettingsSaved) {
    // The bar shows a Downloads folder whose listing takes twenty seconds, as a huge one does: its
    // read holds a thread of the pool when the termination comes, and is of no use any more.
    TestSupport::TempDir dir;
    const auto file = dir / "config/tavrelin/com.tavrelin.app.json";
    auto settings = userSettings();
    settings["showDownloads"] = true;
    TestSupport::writeFile(file, Platform::PlistJson::encodeDomain(settings));
    const std::string downloads = (dir / "home/Downloads").string();
    TestSupport::writeFile(dir / "scenario.json", std::string(oneDisplayScenario) + R"(, "files": [")" +
                                                      downloads + R"(/report.pdf"], "slowFolders": {")" +
                                                      downloads + R"(": 20}})");
    RunningApp app(dir / "config", dir / "scenario.json", {{"HOME", (dir / "home").string()}});
    ASSERT_GT(app.pid(), 0);
    ASSERT_TRUE(app.waitForOutput("The simulated folder " + downloads + " is being listed", 120))
        << app.output();
    const auto appWaited = TestSupport::runQueueWait(app.pid(), app.pid());
    const auto weWaited = TestSupport::runQueueWaitOfThisThread();
    const auto sent = Clock::now();
    ::kill(app.pid(), SIGTERM);
    // Woken by its end and left unreaped, so that its account of waiting for a processor still reads.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(app.pid()), &info, WEXITED | WNOWAIT), 0);
    const auto ended = Clock::now();
    const auto scheduler = TestSupport::runQueueWait(app.pid(), app.pid()) - appWaited +
                           TestSupport::runQueueWaitOfThisThread() - weWaited;
    const double seconds = std::chrono::duration<double>(ended - sent).count();
    const double ours = seconds - std::chrono::duration<double>(scheduler).count();
    std::cout << "The app ended " << seconds * 1000 << " ms after the termination, "
              << (seconds - ours) * 1000 << " ms of them waiting for a processor" << std::endl;
    EXPECT_LT(ours, 1.0);
    const auto end = app.end(60);
    ASSERT_FALSE(end.timedOut) << app.output();
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0)
        << "status " << end.status
        << " (a signal ended it: " << (WIFSIGNALED(end.status) ? WTERMSIG(end.status) : 0) << ")\n"
        << app.output();
    EXPECT_TRUE(app.waitForOutput("Asked to stop by signal 15; the settings are saved", 60)) << app.output();
    expectSettingsIntact(file);
}

TEST(ProcessEntry, AStopThatCouldNotSaveTheSettingsSaysSoAndEndsWithAFailure) {
    struct Row {
        const char* name;
        /// Quit from a second start instead of a termination signal.
        bool quitByCommand;
        const char* said;
    };
    const Row rows[] = {
        {"asked to stop by the system", false,
         "Asked to stop by signal 15; the settings could not all be saved: "},
        {"quit from the desktop entry", true, "Quitting; the settings could not all be saved: "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TestSupport::TempDir dir;
        TestSupport::PrivateSessionBus bus;
        ASSERT_FALSE(bus.address().empty());
        const auto file = dir / "config/tavrelin/com.tavrelin.app.json";
        // Setup done, nothing more: the start settles the pinned lists, and an app that quits joins the
        // recent apps, so there are changes to save.
        const std::string before = Platform::PlistJson::encodeDomain(
            {{"setupCompleted", true}, {"onboardingCompleted", true}, {"iconSize", 56}});
        TestSupport::writeFile(file, before);
        TestSupport::writeFile(dir / "scenario.json",
                               std::string(oneDisplayScenario) +
                                   R"(, "timeline": [{"at": 0.2, "event": "quit", "pid": 201}]})");
        const std::map<std::string, std::optional<std::string>> environment{
            {"XDG_CONFIG_HOME", (dir / "config").string()},
            {"TAVRELIN_DESKTOP", "sim"},
            {"TAVRELIN_SCENARIO", (dir / "scenario.json").string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
            {"TAVRELIN_SIM_VIEW", std::nullopt}};
        std::optional<TestSupport::ChildProcess> app;
        {
            // The disk is full for the app's whole life: it takes no byte of a file.
            const TestSupport::FileSizeLimit full(0);
            app.emplace(std::vector<std::string>{TAVRELIN_APP_BINARY}, environment);
        }
        ASSERT_GT(app->pid(), 0);
        ASSERT_TRUE(app->waitForOutput("Cannot save defaults domain com.tavrelin.app", 120)) << app->output();
        if (r.quitByCommand) {
            TestSupport::ChildProcess quit({TAVRELIN_APP_BINARY, "--quit"}, environment);
            const auto handed = quit.end(60);
            EXPECT_TRUE(WIFEXITED(handed.status) && WEXITSTATUS(handed.status) == 0) << quit.output();
        } else {
            ::kill(app->pid(), SIGTERM);
        }
        EXPECT_TRUE(app->waitForOutput(r.said, 60)) << app->output();
        const auto end = app->end(60);
        ASSERT_FALSE(end.timedOut) << app->output();
        EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == ProcessEntry::settingsNotSavedStatus)
            << "status " << end.status;
        EXPECT_EQ(TestSupport::readFile(file), before);
    }
}

TEST(ProcessEntry, AnExitFromInsideTheLoopStillPutsTheSettingsOnDisk) {
    // Qt's xcb plugin calls exit(1) from inside the event loop when the X connection breaks: the
    // flush after the loop never runs, and a change on its way to the disk was lost.
    TestSupport::TempDir dir;
    const auto file = dir / "com.tavrelin.app.json";
    EXPECT_EXIT(
        {
            Platform::VirtualClock clock;
            Platform::ManualRunLoop loop(clock);
            loop.holdBackground(true); // the write waits on its queue, as it may in the app
            Platform::FileDefaultsProvider defaults(loop, "com.tavrelin.app", dir.path());
            const ProcessEntry::FlushAtExit flush([&] { defaults.flush(); });
            defaults.standard()->set("iconSize", 60);
            loop.runPending();
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(Platform::FileDefaults::openReadOnly("", file)->object("iconSize"), Platform::PlistValue(60));
}

TEST(ProcessEntry, AnExitFromInsideTheLoopEndsOnceTheSettingsAreOnDisk) {
    // When the X server dies, work in hand that the rest of the exit would wait for (the thread
    // pools' teardown joins their threads) is of no use any more: the process ends once the
    // settings are on disk.
    TestSupport::TempDir dir;
    const auto file = dir / "com.tavrelin.app.json";
    const auto finished = dir / "the held work finished";
    EXPECT_EXIT(
        {
            struct HeldWork {
                std::thread worker;
                ~HeldWork() { worker.join(); }
            };
            static HeldWork held{std::thread([finished] {
                // Work that would hold the end of the process until a test's deadline.
                std::mutex mutex;
                std::condition_variable never;
                std::unique_lock lock(mutex);
                never.wait_for(lock, TestSupport::eventDeadline);
                TestSupport::writeFile(finished, "");
            })};
            Platform::VirtualClock clock;
            Platform::ManualRunLoop loop(clock);
            Platform::FileDefaultsProvider defaults(loop, "com.tavrelin.app", dir.path());
            const ProcessEntry::FlushAtExit flush([&] { defaults.flush(); });
            defaults.standard()->set("iconSize", 60);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_FALSE(fs::exists(finished)) << "the exit waited for the held work";
    EXPECT_EQ(Platform::FileDefaults::openReadOnly("", file)->object("iconSize"), Platform::PlistValue(60));
}

} // namespace ProcessEntryExitTestFile
