#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "App/AppDelegate.h"
#include "App/Root/CompositionRoot.h"
#include "App/Root/ProcessEntry.h"
#include "Platform/Posix/FileDefaultsProvider.h"
#include "Platform/Sim/SimDesktop.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ProcessEntryTestFile {

namespace {

QProcessEnvironment envWith(std::initializer_list<std::pair<const char*, const char*>> vars) {
    QProcessEnvironment env;
    for (const auto& [k, v] : vars)
        env.insert(k, v);
    return env;
}

const char* oneDisplay = R"({"displays": [{"id": 7, "name": "Only", "bounds": [0, 0, 1024, 768]}]})";

} // namespace

TEST(ProcessEntry, TestSessionKeysRunNoDelegate) {
    struct Row {
        const char* name;
        QProcessEnvironment env;
        bool test;
    };
    const Row rows[] = {
        {"plain environment", envWith({{"HOME", "/home/sam"}}), false},
        {"configuration file key", envWith({{"TAVRELIN_TEST_CONFIGURATION_FILE_PATH", "/tmp/x.conf"}}), true},
        {"session key", envWith({{"TAVRELIN_TEST_SESSION_IDENTIFIER", "42"}}), true},
        {"key present but empty", envWith({{"TAVRELIN_TEST_SESSION_IDENTIFIER", ""}}), true},
        {"similar name", envWith({{"TAVRELIN_TEST", "1"}}), false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ProcessEntry::isTestSession(r.env), r.test) << r.name;
        if (r.test) {
            EXPECT_FALSE(ProcessEntry::makeDelegate(r.env)) << r.name;
        }
    }
}

TEST(ProcessEntry, DelegateRunsOnTheDesktopTheEnvironmentNames) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "one.json", oneDisplay);
    auto delegate = ProcessEntry::makeDelegate(envWith({{"TAVRELIN_SCENARIO", (dir / "one.json").c_str()}}));
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->root().desktop().backendName(), "sim");
    EXPECT_EQ(delegate->root().desktop().windowServer().activeDisplays(), std::vector<uint32_t>{7});
    EXPECT_FALSE(delegate->hasFinishedLaunching());
}

TEST(CompositionRoot, OptionsFromTheEnvironment) {
    auto defaults = CompositionRoot::optionsFromEnvironment(QProcessEnvironment());
    EXPECT_EQ(defaults.desktop, "auto");
    EXPECT_EQ(defaults.scenarioPath, CompositionRoot::defaultScenarioPath());
    auto chosen = CompositionRoot::optionsFromEnvironment(
        envWith({{"TAVRELIN_DESKTOP", " sim "}, {"TAVRELIN_SCENARIO", "/data/s.json"}}));
    EXPECT_EQ(chosen.desktop, "sim");
    EXPECT_EQ(chosen.scenarioPath, "/data/s.json");
}

TEST(CompositionRoot, AnUnreadableScenarioGivesAPlainDesktop) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "broken.json", R"({"displays": "many"})");
    for (const std::string& path : {(dir / "broken.json").string(), (dir / "missing.json").string()}) {
        CompositionRoot root({"sim", path});
        EXPECT_EQ(root.desktop().windowServer().activeDisplays().size(), 1u) << path;
        EXPECT_TRUE(root.desktop().workspace().runningApplication(root.desktop().workspace().ownProcessID()));
    }
    // An unknown backend falls back to the simulated desktop as well.
    CompositionRoot other({"wayland", (dir / "missing.json").string()});
    EXPECT_EQ(other.desktop().backendName(), "sim");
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
    EXPECT_EQ(Platform::FileDefaults::openReadOnly("", file)->object("flushProbe"), Platform::PlistValue(7));
    root.defaults().standard()->remove("flushProbe");
}

TEST(AppDelegate, TerminateEndsTheEventLoop) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "one.json", oneDisplay);
    AppDelegate delegate(
        std::make_unique<CompositionRoot>(CompositionRoot::Options{"sim", (dir / "one.json").string()}));
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(TestSupport::eventDeadline);
    QTimer::singleShot(0, [&] {
        delegate.applicationDidFinishLaunching();
        delegate.terminate();
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(delegate.hasFinishedLaunching());
}

TEST(AppDelegate, LaunchingStartsTheScenarioTimeline) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "timeline.json", R"({"displays": [{"bounds": [0, 0, 800, 600]}],
        "timeline": [{"at": 0, "event": "launch", "app": {"name": "Early", "windows": [{"frame": [10, 40, 300, 200]}]}}]})");
    AppDelegate delegate(
        std::make_unique<CompositionRoot>(CompositionRoot::Options{"sim", (dir / "timeline.json").string()}));
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& a : delegate.root().desktop().workspace().runningApplications())
            out.push_back(a.name.value_or(""));
        return out;
    };
    QCoreApplication::processEvents();
    const auto before = names();
    EXPECT_EQ(std::count(before.begin(), before.end(), "Early"), 0);
    delegate.applicationDidFinishLaunching();
    TestSupport::waitUntil(
        [&] { return delegate.root().desktop().workspace().runningApplications().size() >= 2; });
    const auto after = names();
    EXPECT_EQ(std::count(after.begin(), after.end(), "Early"), 1);
}

} // namespace ProcessEntryTestFile
