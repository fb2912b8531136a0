// The whole app on the private X server while desktops switch every 0.1 s and windows are minimized
// and restored for a minute: afterwards the bars hold exactly the xterms of each desktop, the app's
// memory is where it was, and nothing was logged as an error.
#include <gtest/gtest.h>

#include <QtGlobal>

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include "App/AppDelegate.h"
#include "App/Root/CompositionRoot.h"
#include "Platform/Clock.h"
#include "Platform/Posix/FileDefaultsProvider.h"
#include "Platform/Qt/QtRunLoop.h"
#include "Platform/SystemLocations.h"
#include "Platform/X11/X11Desktop.h"
#include "Settings/Preferences.h"
#include "TestSupport.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "X11Ask.h"
#include "X11Session.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace X11StressTestFile {

using X11Test::Session;
using X11Test::waitUntil;

namespace {

/// Every message of warning level or worse, kept for the report: each warning once with its count,
/// so that what the log keeps does not grow with the storm and count as the app's heap.
struct StressLog {
    static StressLog& get() {
        static StressLog log;
        return log;
    }
    std::mutex mutex;
    std::vector<std::string> errors;
    std::map<std::string, std::size_t> warnings;
    QtMessageHandler previous = nullptr;

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        auto& log = get();
        {
            std::lock_guard lock(log.mutex);
            const std::string line =
                std::string(context.category ? context.category : "default") + ": " + text.toStdString();
            if (type == QtCriticalMsg || type == QtFatalMsg) log.errors.push_back(line);
            if (type == QtWarningMsg) ++log.warnings[line];
        }
        if (log.previous) log.previous(type, context, text);
    }
};

long stressRSSKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

struct StressXterm {
    std::string title;
    pid_t pid = -1;
    std::string windowID; // as wmctrl prints it
    int desktop = 0;
    bool right = false; // on the right-hand monitor
};

/// The keys of the apps each monitor's bar of the desktop shown now holds, left monitor first.
std::pair<std::set<int32_t>, std::set<int32_t>> shownPids(BarController& bars) {
    std::set<int32_t> left, right;
    for (auto& [display, list] : bars.bars().byDisplay())
        for (auto& bar : list) {
            if (!bar->panel->isOnActiveDesktop()) continue;
            auto& into = bar->panel->frame().midX() < Session::monitorWidth ? left : right;
            for (const auto& app : bar->panel->model().apps())
                into.insert(app.pid);
        }
    return {left, right};
}

std::string pidText(const std::set<int32_t>& pids) {
    std::ostringstream out;
    for (int32_t pid : pids)
        out << pid << ' ';
    return out.str();
}

double stressSeconds() {
    const char* text = std::getenv("TAVRELIN_X11_STRESS_SECONDS");
    return text && *text ? std::atof(text) : 60.0;
}

} // namespace

TEST(X11Stress, BarsHoldTheXtermsOfEachDesktopAfterAMinuteOfSwitchingAndMinimizing) {
    if (!Session::get().startFailure().empty()) GTEST_FAIL() << Session::get().startFailure();
    if (!Session::get().isRunning()) GTEST_SKIP() << Session::get().skipReason();
    auto& session = Session::get();
    StressLog::get().previous = qInstallMessageHandler(&StressLog::handle);

    std::vector<StressXterm> xterms;
    for (int i = 0; i < 10; ++i) {
        StressXterm x;
        x.title = "storm-" + std::to_string(i);
        x.right = i % 2 == 1;
        x.desktop = i < 5 ? 0 : 1;
        const int left = (x.right ? Session::monitorWidth : 0) + 40 + (i / 2) * 60;
        // Each an app of its own, so that each bar holds one icon per xterm.
        std::vector<std::string> argv = Session::xtermOfItsOwn(x.title);
        argv.insert(argv.end(), {"-title", x.title, "-geometry",
                                 "40x8+" + std::to_string(left) + "+" + std::to_string(60 + (i / 2) * 90)});
        x.pid = session.spawn(argv);
        ASSERT_GT(x.pid, 0);
        xterms.push_back(x);
    }
    // Each xterm on its desktop, found by title in the window manager's list.
    ASSERT_TRUE(waitUntil(
        [&] {
            std::string list;
            session.run({"wmctrl", "-l"}, &list);
            for (auto& x : xterms) {
                std::istringstream lines(list);
                std::string line;
                while (std::getline(lines, line))
                    if (line.size() > x.title.size() &&
                        line.compare(line.size() - x.title.size(), std::string::npos, x.title) == 0)
                        x.windowID = line.substr(0, line.find(' '));
            }
            return std::all_of(xterms.begin(), xterms.end(),
                               [](const auto& x) { return !x.windowID.empty(); });
        },
        X11Test::eventDeadline));
    for (const auto& x : xterms)
        if (x.desktop != 0) {
            const auto window = static_cast<uint32_t>(std::stoul(x.windowID, nullptr, 16));
            ASSERT_TRUE(X11Test::askUntil(
                {"wmctrl", "-i", "-r", x.windowID, "-t", "1"},
                [&] { return X11Test::cardinalOf(window, "_NET_WM_DESKTOP") == 1u; },
                X11Test::desktopProperties))
                << x.title;
        }
    auto showDesktop = [&](uint32_t index, const std::function<bool()>& seen) {
        return X11Test::askUntil({"wmctrl", "-s", std::to_string(index)}, seen, X11Test::desktopProperties);
    };
    auto showing = [](uint32_t index) {
        return [index] { return X11Test::cardinalOf(0, "_NET_CURRENT_DESKTOP") == index; };
    };
    ASSERT_TRUE(showDesktop(0, showing(0)));

    TestSupport::TempDir config;
    Platform::QtRunLoop loop;
    auto desktop = std::make_unique<Platform::X11::X11Desktop>(loop);
    ASSERT_TRUE(desktop->isUsable()) << desktop->whyNotUsable();
    Platform::SystemLocations::install(Platform::X11::X11Desktop::locations(desktop->entries()));
    auto defaults = std::make_unique<Platform::FileDefaultsProvider>(loop, "com.tavrelin.app", config.path());
    defaults->standard()->set(Preferences::Keys::setupCompleted, Platform::PlistValue(true));
    defaults->standard()->set(Preferences::Keys::onboardingCompleted, Platform::PlistValue(true));
    auto app = std::make_unique<AppDelegate>(std::make_unique<CompositionRoot>(CompositionRoot::Parts{
        loop, Platform::SystemClock::shared(), std::move(desktop), std::move(defaults)}));
    app->applicationDidFinishLaunching();

    // The xterms' apps, by the keys the bars know them by.
    const auto expected = [&](int desktopIndex) {
        std::set<int32_t> left, right;
        for (const auto& x : xterms)
            if (x.desktop == desktopIndex) {
                const auto running = app->root().desktop().workspace().runningApplication(x.pid);
                (x.right ? right : left).insert(running ? running->pid : x.pid);
            }
        return std::make_pair(left, right);
    };
    ASSERT_TRUE(waitUntil([&] { return shownPids(app->barController()) == expected(0); }))
        << "before the storm the bars hold " << pidText(shownPids(app->barController()).first) << "| "
        << pidText(shownPids(app->barController()).second);
    // A few seconds at rest first, so that what the app builds once (icons, caches) is in the baseline.
    waitUntil([] { return false; }, std::chrono::seconds(3));
    const long rssBefore = stressRSSKiB();
    const long long heapBefore = TestSupport::heapBytes();
    const std::size_t errorsBefore = StressLog::get().errors.size();

    // The storm, as a user's script would play it against the window manager.
    const double seconds = stressSeconds();
    std::vector<std::string> argv{"bash", TAVRELIN_SOURCE_DIR "/tests/Platform/X11/x11-storm.sh"};
    for (const auto& x : xterms)
        argv.push_back(x.windowID);
    setenv("STORM_SECONDS", std::to_string(static_cast<int>(seconds)).c_str(), 1);
    const pid_t storm = session.spawn(argv);
    ASSERT_GT(storm, 0);
    const bool ended = waitUntil(
        [&] {
            siginfo_t info{};
            return ::waitid(P_PID, static_cast<id_t>(storm), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid == storm;
        },
        std::chrono::milliseconds(static_cast<long long>(seconds * 1000)) + X11Test::eventDeadline);
    session.kill(storm);
    ASSERT_TRUE(ended) << "the storm script did not end";

    // Every window is back; each desktop's bars hold exactly its xterms, on the monitor each stands on.
    for (int desktopIndex : {0, 1}) {
        const bool held = static_cast<bool>(showDesktop(static_cast<uint32_t>(desktopIndex), [&] {
            return shownPids(app->barController()) == expected(desktopIndex);
        }));
        const auto shown = shownPids(app->barController());
        EXPECT_TRUE(held) << "desktop " << desktopIndex << ": left bar " << pidText(shown.first) << "(want "
                          << pidText(expected(desktopIndex).first) << "), right bar " << pidText(shown.second)
                          << "(want " << pidText(expected(desktopIndex).second) << ")";
    }
    EXPECT_TRUE(showDesktop(0, showing(0)));
    waitUntil([] { return false; }, std::chrono::seconds(3));
    const long rssAfter = stressRSSKiB();
    const long long heapAfter = TestSupport::heapBytes();

    std::vector<std::string> errors;
    std::map<std::string, std::size_t> warnings;
    {
        std::lock_guard lock(StressLog::get().mutex);
        errors.assign(StressLog::get().errors.begin() + static_cast<long>(errorsBefore),
                      StressLog::get().errors.end());
        warnings = StressLog::get().warnings;
    }
    qInstallMessageHandler(StressLog::get().previous);
    std::cout << "X11Stress figures: " << seconds << " s of storm; RSS " << rssBefore << " KiB before, "
              << rssAfter << " KiB after; heap " << heapBefore << " B before, " << heapAfter
              << " B after; errors logged " << errors.size() << ", kinds of warnings " << warnings.size()
              << std::endl;
    for (const auto& [w, times] : warnings)
        std::cout << "  warning (" << times << " times): " << w << '\n';
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Under AddressSanitizer the resident size holds its quarantine of freed blocks and its shadow
    // memory; the allocator's count of live bytes stands in for it there.
    if (TestSupport::underAddressSanitizer())
        EXPECT_LE(heapAfter, heapBefore * 11 / 10)
            << "the app's live heap grew by more than 10 % over the storm";
    else
        EXPECT_LE(rssAfter, rssBefore * 11 / 10)
            << "the app's resident memory grew by more than 10 % over the storm";
    app->root().defaults().flush();
    app.reset();
    for (const auto& x : xterms)
        session.kill(x.pid);
}

} // namespace X11StressTestFile
