#pragma once
// A simulated desktop of `windows` windows over `displays` displays (1920×1080 each, side by side),
// owned by up to 80 regular apps, for the sensing benchmarks.
#include <malloc.h>

#include <algorithm>
#include <memory>

#include "Engine/Sensing/MinimizedWindowFinder.h"
#include "Engine/Sensing/RealWindowFilter.h"
#include "Engine/Sensing/SnapshotPipeline.h"
#include "Engine/Sensing/WindowEnumerator.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Support/MemoryDefaults.h"

namespace SensingBenchWorld {

/// `appCount` 0 spreads the windows over up to 80 apps; otherwise over that many.
inline Platform::Sim::SimWorld make(int windows, int displays, int appCount = 0) {
    using namespace Platform::Sim;
    SimWorld w;
    for (int d = 0; d < displays; ++d) {
        SimDisplay display;
        display.id = static_cast<uint32_t>(d + 1);
        display.uuid = "DISPLAY-" + std::to_string(d + 1);
        display.spacesIdentifier = display.uuid;
        display.name = "Display " + std::to_string(d + 1);
        display.bounds = Rect{1920.0 * d, 0, 1920, 1080};
        display.spaces = {{100 + d, "", 0}};
        display.currentSpace = 100 + d;
        w.displays.push_back(display);
    }
    // A busy desktop runs dozens of apps, not thousands.
    const int apps = appCount > 0 ? appCount : std::clamp(windows / 10, 1, 80);
    for (int a = 0; a < apps; ++a) {
        SimApp app;
        app.pid = 1000 + a;
        app.bundleID = "com.example.app" + std::to_string(a);
        app.name = "App " + std::to_string(a);
        w.apps.push_back(app);
    }
    for (int i = 0; i < windows; ++i) {
        SimWindow win;
        win.id = static_cast<uint32_t>(10000 + i);
        win.pid = 1000 + i % apps;
        const int d = i % displays;
        win.frame = Rect{1920.0 * d + (i * 37) % 1200, 30.0 + (i * 23) % 600, 400.0 + (i % 7) * 20,
                         300.0 + (i % 5) * 20};
        win.title = "Window " + std::to_string(i);
        // Every tenth window is a palette or a dialog, which the filter removes.
        if (i % 10 == 9) win.subrole = i % 20 == 19 ? "AXDialog" : "AXFloatingWindow";
        // Every twentieth is minimized.
        win.minimized = i % 20 == 0;
        win.space = 100 + d;
        w.windows.push_back(win);
    }
    w.dock.present = true;
    w.dock.pid = 50;
    w.dock.display = 1;
    w.frontmost = 1000;
    return w;
}

struct Desk {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<Platform::Sim::SimDesktop> desk;
    std::shared_ptr<Platform::MemoryDefaults> dockDefaults =
        std::make_shared<Platform::MemoryDefaults>("dock");
    Desk(int windows, int displays, int appCount = 0)
        : desk(std::make_unique<Platform::Sim::SimDesktop>(loop, clock, make(windows, displays, appCount))) {}
};

/// The app's look on a desk: the enumerator, the real-window filter and the minimized-window finder,
/// all enabled, composed as the bars compose them. `filter` may be replaced between looks.
struct Pipeline {
    WindowEnumerator enumerator;
    std::unique_ptr<RealWindowFilter> filter;
    MinimizedWindowFinder finder;
    SnapshotPipeline::Maker make;

    explicit Pipeline(Desk& d)
        : enumerator(d.desk->windowServer(), d.desk->screens(), d.desk->workspace(), d.dockDefaults),
          filter(freshFilter(d)),
          finder(d.loop, d.clock, d.desk->workspace(), &d.desk->accessibility(), enabled()),
          make(SnapshotPipeline::compose(
              enumerator, d.clock,
              {[] { return true; },
               [this](WindowSnapshot s, double now) { return filter->apply(std::move(s), now); },
               [this](WindowSnapshot s, double now) { return finder.apply(std::move(s), now); }})) {}

    static std::unique_ptr<RealWindowFilter> freshFilter(Desk& d) {
        return std::make_unique<RealWindowFilter>(
            d.desk->accessibility(), [] { return true; }, [] { return true; });
    }

  private:
    static MinimizedWindowFinder::Options enabled() {
        MinimizedWindowFinder::Options options;
        options.isEnabled = [] { return true; };
        options.isTrusted = [] { return true; };
        return options;
    }
};

/// Keeps freed memory in the process. A window list of thousands of entries is built and freed on
/// every call; without this the C library hands the pages back each time, and the figures measure
/// the kernel's page faults instead of the code.
inline void keepHeap() {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 256 << 20);
}

} // namespace SensingBenchWorld

#define SENSING_BENCHMARK_MAIN()                                                                             \
    int main(int argc, char** argv) {                                                                        \
        SensingBenchWorld::keepHeap();                                                                       \
        benchmark::Initialize(&argc, argv);                                                                  \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;                                    \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
