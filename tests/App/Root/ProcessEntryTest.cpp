/*
 * Checks how the process picks its desktop and how it ends, mostly on the simulated desktop. An
 * environment built by the test passes through the entry functions into a delegate or a
 * composition root, whose desktop, defaults and problem are then read back. The later tests work
 * on the one Qt application object the tests share, so a quit left over from one of them could end
 * the next one's loop. That is why quits are tried before, during and outside a running loop, and
 * why the probe for leftovers repairs what it finds.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include "App/AppDelegate.h"
#include "App/Root/CompositionRoot.h"
#include "App/Root/ProcessEntry.h"
#include "Platform/Posix/FileDefaultsProvider.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Support/OwnAppIcon.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ProcessEntryTestFile {

namespace {

// Starts from an empty environment, not the machine's own, so a TAVRELIN variable set in the
// developer's shell cannot change a result. The strings are copied in, so a pointer into a
// temporary path need only last for the call.
QProcessEnvironment envWith(std::initializer_list<std::pair<const char*, const char*>> vars) {
    QProcessEnvironment env;
    for (const auto& [k, v] : vars)
        env.insert(k, v);
    return env;
}

// The id 7 is what tells this file from a fallback desktop: a test that reads 7 back knows that
// the scenario was loaded.
const char* oneDisplay = R"({"displays": [{"id": 7, "name": "Only", "bounds": [0, 0, 1024, 768]}]})";

} // namespace

// Every window carries its icon to the X server and the process keeps it: small sizes only, each
// the app's own picture.
TEST(ProcessEntry, WindowIconIsTheAppsPictureAtSmallSizesOnly) {
    const QIcon icon = ProcessEntry::windowIcon();
    // The lists are compared whole, so an additional larger size fails here just as a missing one
    // does.
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{32, 32}, {64, 64}, {128, 128}}));
    for (int side : {32, 64, 128}) {
        SCOPED_TRACE(side);
        // For this format pixel() returns the stored premultiplied value unchanged, so it can be
        // compared directly with the argb words below.
        const QImage shown =
            icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const auto own = Platform::ownAppIcon(side, side / 2.0);
        ASSERT_TRUE(own);
        ASSERT_EQ(shown.size(), QSize(side, side));
        // The points are fractions of the side, so the same spots are sampled at each size. At 32
        // they are (16, 6), (8, 22) and (0, 0), and the first is word 6 * 32 + 16 = 208 of the
        // row-by-row picture.
        for (const auto& [fx, fy] : {std::pair{0.5, 0.2}, std::pair{0.28, 0.69}, std::pair{0.0, 0.0}}) {
            const int x = static_cast<int>(fx * side), y = static_cast<int>(fy * side);
            EXPECT_EQ(shown.pixel(x, y), own->argb[static_cast<size_t>(y * side + x)]) << x << "," << y;
        }
    }
}

TEST(ProcessEntry, TestSessionKeysRunNoDelegate) {
    struct Row {
        const char* name;
        QProcessEnvironment env;
        bool test;
    };
    // The presence of the exact key decides, not its value: the empty identifier still counts as a
    // test session, while a name that merely shares the prefix does not.
    const Row rows[] = {
        {"plain environment", envWith({{"HOME", "/home/sam"}}), false},
        {"configuration file key", envWith({{"TAVRELIN_TEST_CONFIGURATION_FILE_PATH", "/tmp/x.conf"}}), true},
        {"session key", envWith({{"TAVRELIN_TEST_SESSION_IDENTIFIER", "42"}}), true},
        {"key present but empty", envWith({{"TAVRELIN_TEST_SESSION_IDENTIFIER", ""}}), true},
        {"similar name", envWith({{"TAVRELIN_TEST", "1"}}), false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ProcessEntry::isTestSession(r.env), r.test) << r.name;
        // The other rows stop at the predicate, since makeDelegate would go on to look for a
        // desktop for them.
        if (r.test) {
            EXPECT_FALSE(ProcessEntry::makeDelegate(r.env)) << r.name;
        }
    }
}

TEST(ProcessEntry, DelegateRunsOnTheDesktopTheEnvironmentNames) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "one.json", oneDisplay);
    auto delegate = ProcessEntry::makeDelegate(
        envWith({{"TAVRELIN_DESKTOP", "sim"}, {"TAVRELIN_SCENARIO", (dir / "one.json").c_str()}}));
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->root().desktop().backendName(), "sim");
    EXPECT_EQ(delegate->root().desktop().windowServer().activeDisplays(), std::vector<uint32_t>{7});
    // Making the delegate does not launch it; the caller has to call applicationDidFinishLaunching
    // itself.
    EXPECT_FALSE(delegate->hasFinishedLaunching());
}

TEST(ProcessEntry, TheSimulatedDesktopStartsOnlyWhenAskedForByName) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "one.json", oneDisplay);
    // These tests run on Qt's offscreen platform: no X11 desktop for auto to find. An unknown name
    // counts as auto.
    for (const char* name : {"", "auto", "wayland"}) {
        // Declared inside the loop so that it starts empty for each name; a problem kept from the
        // previous round would satisfy the check below.
        std::optional<DesktopProblem> problem;
        // The scenario handed over is a valid one, so a refusal can only come from the desktop's
        // name.
        auto delegate = ProcessEntry::makeDelegate(
            envWith({{"TAVRELIN_DESKTOP", name}, {"TAVRELIN_SCENARIO", (dir / "one.json").c_str()}}),
            &problem);
        EXPECT_FALSE(delegate) << name;
        ASSERT_TRUE(problem) << name;
        EXPECT_EQ(problem->kind, DesktopProblem::Kind::otherPlatform) << name;
        EXPECT_EQ(problem->detail, "offscreen") << name;
    }
}

TEST(DesktopNeededText, SaysWhatWasFoundWhatIsNeededAndHowToTryTheDemo) {
    struct Row {
        DesktopProblem problem;
        // A fragment expected in the first paragraph. Some rows expect the problem's detail inside
        // it, as eglfs in quotes, others a fixed text for their kind.
        const char* found;
    };
    const Row rows[] = {
        {{DesktopProblem::Kind::wayland, "wayland"}, "QT_QPA_PLATFORM=xcb"},
        {{DesktopProblem::Kind::noXServer, "no X display could be opened"}, "could not reach an X server"},
        {{DesktopProblem::Kind::noWindowManager, "no window manager publishes _NET_SUPPORTING_WM_CHECK"},
         "cannot work with it: no window manager publishes _NET_SUPPORTING_WM_CHECK."},
        {{DesktopProblem::Kind::otherPlatform, "eglfs"}, "\"eglfs\""},
        {{DesktopProblem::Kind::noX11Backend, "xcb"}, "built without its X11 desktop"},
    };
    for (const auto& r : rows) {
        const auto paragraphs = DesktopNeededText::paragraphs(r.problem);
        // Stops the test before the indexing below could run past the end.
        ASSERT_EQ(paragraphs.size(), 3u);
        EXPECT_NE(paragraphs[0].find(r.found), std::string::npos) << paragraphs[0];
        EXPECT_NE(paragraphs[1].find("EWMH"), std::string::npos);
        EXPECT_NE(paragraphs[2].find("TAVRELIN_DESKTOP=sim"), std::string::npos);
        // Position 0 means that the log text begins with the title, not merely that it contains
        // it.
        EXPECT_EQ(DesktopNeededText::logText(r.problem).find(DesktopNeededText::title()), 0u);
    }
}

TEST(CompositionRoot, OptionsFromTheEnvironment) {
    auto defaults = CompositionRoot::optionsFromEnvironment(QProcessEnvironment());
    EXPECT_EQ(defaults.desktop, "auto");
    EXPECT_EQ(defaults.scenarioPath, CompositionRoot::defaultScenarioPath());
    // The blanks around sim are trimmed, and the path is taken as given without the file having to
    // exist.
    auto chosen = CompositionRoot::optionsFromEnvironment(
        envWith({{"TAVRELIN_DESKTOP", " sim "}, {"TAVRELIN_SCENARIO", "/data/s.json"}}));
    EXPECT_EQ(chosen.desktop, "sim");
    EXPECT_EQ(chosen.scenarioPath, "/data/s.json");
}

TEST(CompositionRoot, AnUnreadableScenarioGivesAPlainDesktop) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "broken.json", R"({"displays": "many"})");
    // Two ways to fail: a file that parses as JSON but has a string where the displays belong, and
    // a file that is not there. Both must still give one display and list the app's own process.
    for (const std::string& path : {(dir / "broken.json").string(), (dir / "missing.json").string()}) {
        CompositionRoot root({"sim", path});
        EXPECT_EQ(root.desktop().windowServer().activeDisplays().size(), 1u) << path;
        EXPECT_TRUE(root.desktop().workspace().runningApplication(root.desktop().workspace().ownProcessID()));
    }
    // The simulated desktop starts only when asked for by name: an unknown backend gets none, and
    // says why (Qt draws offscreen here, where no desktop is to be sensed).
    CompositionRoot other({"wayland", (dir / "missing.json").string()});
    // The constructor does not fail without a desktop; it leaves the reason in problem(), which
    // has to be looked at before the desktop is used.
    ASSERT_TRUE(other.problem());
    EXPECT_EQ(other.problem()->kind, DesktopProblem::Kind::otherPlatform);
}

TEST(CompositionRoot, TheExampleScenarioAndItsDockPreferences) {
    CompositionRoot root({"sim", CompositionRoot::defaultScenarioPath()});
    EXPECT_EQ(root.desktop().windowServer().activeDisplays().size(), 2u);
    EXPECT_EQ(root.desktop().backendName(), "sim");
    auto dock = root.defaults().foreign("com.apple.dock");
    ASSERT_TRUE(dock);
    EXPECT_EQ(*dock->object("orientation").asString(), "bottom");
    // The app's own domain is a file domain that keeps what is set.
    root.defaults().standard()->set("probe", true);
    EXPECT_EQ(root.defaults().standard()->object("probe").asBool(), true);
}

TEST(CompositionRoot, AFlushPutsTheSettingsOnDiskWithoutATurnOfTheLoop) {
    // The same flush runs when the loop ends and on a termination signal.
    const auto file = Platform::FileDefaultsProvider::defaultFolder() / "com.tavrelin.app.json";
    CompositionRoot root({"sim", CompositionRoot::defaultScenarioPath()});
    root.defaults().standard()->set("flushProbe", 7);
    root.defaults().flush();
    // Read through a separate read-only domain opened on the file, so the 7 comes from the disk
    // and not from the root's memory.
    EXPECT_EQ(Platform::FileDefaults::openReadOnly("", file)->object("flushProbe"), Platform::PlistValue(7));
    root.defaults().standard()->remove("flushProbe");
}

/// Whether an event loop started now runs until it is ended, rather than ending at once as every
/// loop does once the thread has been told to quit outside the application's loop.
bool aLoopRuns() {
    QEventLoop loop;
    // Code 7 tells this exit from a loop that ended at once, for which exec() returns -1. With the
    // loop as its context, the timer is dropped along with the loop and cannot fire on a destroyed
    // one.
    QTimer::singleShot(0, &loop, [&] { loop.exit(7); });
    const bool runs = loop.exec() == 7;
    if (!runs) {
        // The application's own loop clears the mark, so that the tests after this one still run.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        // The timer set above is what makes this call return.
        QCoreApplication::exec();
    }
    return runs;
}

TEST(CompositionRoot, AQuitAskedForByARootThatIsGoneEndsNoLaterLoop) {
    TestSupport::TempDir dir;
    {
        CompositionRoot root({"sim", (dir / "missing.json").string()});
        // The root is destroyed at the end of this block with its quit still undelivered, before
        // any event is processed.
        root.quit();
    }
    // What comes next hands out the events still waiting, outside any loop, as tests do.
    QCoreApplication::processEvents();
    // Had the stale quit been carried out by processEvents, the thread would be marked as quitting
    // and this loop would end at once.
    EXPECT_TRUE(aLoopRuns());
}

TEST(CompositionRoot, AQuitHandedOutBeforeTheLoopRunsEndsTheLoop) {
    TestSupport::TempDir dir;
    CompositionRoot root({"sim", (dir / "missing.json").string()});
    root.quit();
    QCoreApplication::processEvents(); // no loop runs yet: the quit waits for one
    const auto end = TestSupport::execApplication();
    EXPECT_EQ(end.code, 0);
    // Tells an end brought by the waiting quit from one forced by the time limit.
    EXPECT_FALSE(end.timedOut);
}

TEST(AppDelegate, TerminateEndsTheEventLoop) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "one.json", oneDisplay);
    AppDelegate delegate(
        std::make_unique<CompositionRoot>(CompositionRoot::Options{"sim", (dir / "one.json").string()}));
    // Queued before the loop starts, so launch and terminate both happen inside the running loop,
    // as in the real program. The delegate outlives the loop, which makes the capture by reference
    // valid.
    QTimer::singleShot(0, [&] {
        delegate.applicationDidFinishLaunching();
        delegate.terminate();
    });
    const auto end = TestSupport::execApplication();
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(end.timedOut);
    EXPECT_TRUE(delegate.hasFinishedLaunching());
}

TEST(AppDelegate, TerminateEndsTheEventLoopWithEveryWindowOpen) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "one.json", oneDisplay);
    AppDelegate delegate(
        std::make_unique<CompositionRoot>(CompositionRoot::Options{"sim", (dir / "one.json").string()}));
    QTimer::singleShot(0, [&] {
        delegate.applicationDidFinishLaunching();
        delegate.openSettings();
        delegate.showAbout();
        delegate.openPermissions(PermissionsPage::accessibility);
        // Settings, About and Permissions make the three. They are still open when terminate is
        // called in the same turn of the loop, so no window may hold up the end.
        EXPECT_GE(delegate.openWindows().size(), 3u); // and Setup, on a first start
        delegate.terminate();
    });
    const auto end = TestSupport::execApplication();
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(end.timedOut);
}

TEST(AppDelegate, LaunchingStartsTheScenarioTimeline) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "timeline.json", R"({"displays": [{"bounds": [0, 0, 800, 600]}],
        "timeline": [{"at": 0, "event": "launch", "app": {"name": "Early", "windows": [{"frame": [10, 40, 300, 200]}]}}]})");
    AppDelegate delegate(
        std::make_unique<CompositionRoot>(CompositionRoot::Options{"sim", (dir / "timeline.json").string()}));
    // Takes a fresh list at each call, so the lists from before and after the launch can be
    // compared.
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& a : delegate.root().desktop().workspace().runningApplications())
            out.push_back(a.name.value_or(""));
        return out;
    };
    // The event is due at 0, so a timeline already running before the launch would get its chance
    // to show Early here.
    QCoreApplication::processEvents();
    const auto before = names();
    EXPECT_EQ(std::count(before.begin(), before.end(), "Early"), 0);
    delegate.applicationDidFinishLaunching();
    // Two means the app's own process and Early. The wait's result is not checked, because the
    // count below fails if Early did not come.
    TestSupport::waitUntil(
        [&] { return delegate.root().desktop().workspace().runningApplications().size() >= 2; });
    const auto after = names();
    // Exactly one, so an event played twice fails as well.
    EXPECT_EQ(std::count(after.begin(), after.end(), "Early"), 1);
}

} // namespace ProcessEntryTestFile
