#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <filesystem>

#include "App/AppDelegate.h"
#include "App/Root/CompositionRoot.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Support/MemoryDefaultsProvider.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace CompositionRootTestFile {

using namespace Platform;

namespace {

// One display; an app launches 2 s after the start and a second desktop is shown at 3 s.
constexpr const char* rootScenario = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1280, 800], "spaces": [{"id": 1}, {"id": 2, "uuid": "D2"}]}],
  "timeline": [
    {"at": 2, "event": "launch", "app": {"pid": 400, "name": "Notes", "bundleID": "com.example.notes",
      "windows": [{"id": 40, "frame": [50, 50, 300, 200], "space": 1}]}},
    {"at": 3, "event": "switchSpace", "display": 1, "space": 2}
  ]
})";

} // namespace

TEST(CompositionRoot, EndToEndTestStartsTheAppOnAScenarioAndVirtualTime) {
    VirtualClock clock;
    ManualRunLoop loop(clock);
    std::string error;
    auto desk = Sim::SimDesktop::fromScenario(rootScenario, loop, clock, &error);
    ASSERT_TRUE(desk) << error;
    Sim::SimDesktop* sim = desk.get();
    auto root = std::make_unique<CompositionRoot>(
        CompositionRoot::Parts{loop, clock, std::move(desk), std::make_unique<MemoryDefaultsProvider>()});
    EXPECT_EQ(&root->clock(), &clock);
    EXPECT_EQ(&root->runLoop(), &loop);

    AppDelegate app(std::move(root));
    app.applicationDidFinishLaunching();
    AppPlatform& platform = app.root();

    // A bar panel through the app's own facilities lands in the simulated world.
    auto bar = platform.desktop().panelHost().makePanel(PanelStyle{});
    bar->setFrame(Rect{100, 10, 300, 50});
    bar->orderFront();
    EXPECT_TRUE(sim->window(bar->windowNumber()));

    // Time moves only when the test moves it: the timeline and the animator both follow.
    double slid = 0;
    platform.animator().animate(1.0, Easing::linear, [&](double x) { slid = x; });
    loop.advance(1.9);
    EXPECT_FALSE(platform.desktop().workspace().runningApplication(400));
    EXPECT_DOUBLE_EQ(slid, 1.0);
    loop.advance(0.2);
    EXPECT_TRUE(platform.desktop().workspace().runningApplication(400));
    loop.advance(1.0);
    EXPECT_FALSE(bar->isOnActiveDesktop());
    EXPECT_FALSE(bar->widget()->isVisible());

    // The app's settings stay in memory: nothing of the test reaches a settings file.
    platform.defaults().standard()->set("probeOfTheRootTest", PlistValue(true));
    EXPECT_EQ(platform.defaults().standard()->object("probeOfTheRootTest"), PlistValue(true));
    const std::filesystem::path config = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "tavrelin";
    if (std::filesystem::exists(config)) {
        for (const auto& entry : std::filesystem::directory_iterator(config)) {
            EXPECT_EQ(TestSupport::readFile(entry.path()).find("probeOfTheRootTest"), std::string::npos);
        }
    }
}

} // namespace CompositionRootTestFile
