// One window that comes and goes among many of one app, as an app opening and closing a dialog
// among its thousands of windows: the look that each change brings (the change monitor's refresh:
// window list, real-window filter, minimized windows, the look's signature, relevant-change check). Its cost
// should hardly grow with the windows that stay as they were.
#include <benchmark/benchmark.h>

#include "Engine/Sensing/ChangeMonitor.h"
#include "Platform/NotificationCenter.h"
#include "SensingBenchWorld.h"

namespace {

void WindowChurn(benchmark::State& state) {
    // Every window of one app, as the busy app of the window-list load.
    SensingBenchWorld::Desk d(static_cast<int>(state.range(0)), 1, 1);
    SensingBenchWorld::Pipeline pipeline(d);
    Platform::NotificationCenter centre;
    std::size_t handled = 0;
    ChangeMonitor monitor(d.loop, d.clock, centre, centre, pipeline.make,
                          [&](const WindowSnapshot&, bool) { ++handled; });
    // Wired as the bars wire it: a refresh keeps the signature of what its look read.
    monitor.quickSignature = [&] { return pipeline.enumerator.quickSignature(); };
    monitor.lookSignature = [&] { return pipeline.enumerator.lastLookSignature(); };
    monitor.lookDone = [&](WindowSnapshot&& done) { pipeline.enumerator.reuse(std::move(done.windows)); };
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
