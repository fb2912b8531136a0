// One window that comes and goes among many of one app, as an app opening and closing a dialog
// among its thousands of windows: the look that each change brings (the change monitor's refresh:
// signature, window list, real-window filter, minimized windows, relevant-change check). Its cost
// should hardly grow with the windows that stay as they were.
#include <benchmark/benchmark.h>

#include "Engine/Sensing/ChangeMonitor.h"
#include "Engine/Sensing/MinimizedWindowFinder.h"
#include "Engine/Sensing/RealWindowFilter.h"
#include "Engine/Sensing/SnapshotPipeline.h"
#include "Engine/Sensing/WindowEnumerator.h"
#include "Platform/NotificationCenter.h"
#include "SensingBenchWorld.h"

namespace {

void WindowChurn(benchmark::State& state) {
    // Every window of one app, as the busy app of the window-list load.
    SensingBenchWorld::Desk d(static_cast<int>(state.range(0)), 1, 1);
    WindowEnumerator enumerator(d.desk->windowServer(), d.desk->screens(), d.desk->workspace(),
                                d.dockDefaults);
    RealWindowFilter filter(
        d.desk->accessibility(), [] { return true; }, [] { return true; });
    MinimizedWindowFinder::Options options;
    options.isEnabled = [] { return true; };
    options.isTrusted = [] { return true; };
    MinimizedWindowFinder finder(d.loop, d.clock, d.desk->workspace(), &d.desk->accessibility(), options);
    auto make = SnapshotPipeline::compose(
        enumerator, d.clock,
        {[] { return true; }, [&](WindowSnapshot s, double now) { return filter.apply(std::move(s), now); },
         [&](WindowSnapshot s, double now) { return finder.apply(std::move(s), now); }});
    Platform::NotificationCenter centre;
    std::size_t handled = 0;
    ChangeMonitor monitor(d.loop, d.clock, centre, centre, make,
                          [&](const WindowSnapshot&, bool) { ++handled; });
    monitor.quickSignature = [&] { return enumerator.quickSignature(); };
    monitor.refresh();
    d.loop.runPending();
    const int32_t owner = 1000;
    uint32_t open = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (open) {
            d.desk->closeWindow(open);
            open = 0;
        } else {
            Platform::Sim::SimWindow w;
            w.pid = owner;
            w.frame = Rect{300, 300, 120, 80};
            w.title = "churn";
            open = d.desk->openWindow(w);
        }
        state.ResumeTiming();
        monitor.refresh();
    }
    if (handled < static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a change did not reach the handler");
    state.counters["windows"] = static_cast<double>(state.range(0));
}

} // namespace

BENCHMARK(WindowChurn)->Arg(0)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

SENSING_BENCHMARK_MAIN()
