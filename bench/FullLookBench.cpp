// The change monitor's full look: window list, real-window filter, minimized windows and the
// relevant-change comparison, against the desktop's size.
#include <benchmark/benchmark.h>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Sensing/SnapshotChange.h"
#include "SensingBenchWorld.h"

namespace {

void look(benchmark::State& state, bool warmFilter) {
    SensingBenchWorld::Desk d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    SensingBenchWorld::Pipeline pipeline(d);
    auto& make = pipeline.make;
    // Warm up: the first look starts a full scan of minimized windows; between scans the finder
    // answers from its cache, which is what a look costs on the main thread.
    make();
    d.loop.runPending();
    std::optional<SnapshotChange::Relevant> last = SnapshotChange::relevant(make());
    std::size_t windows = 0, minimized = 0;
    for (auto _ : state) {
        if (!warmFilter) {
            state.PauseTiming();
            pipeline.filter = SensingBenchWorld::Pipeline::freshFilter(d);
            state.ResumeTiming();
        }
        const WindowSnapshot s = make();
        auto relevant = SnapshotChange::relevant(s);
        benchmark::DoNotOptimize(*last == relevant);
        last = std::move(relevant);
        windows = s.windows.size();
        minimized = s.minimizedWindows.size();
    }
    state.counters["kept"] = static_cast<double>(windows);
    state.counters["minimized"] = static_cast<double>(minimized);
}

// Steady state: every subrole known, no Accessibility request per look.
void FullLook(benchmark::State& state) {
    look(state, true);
}
// First look: every window's subrole asked for, one window-list request per app.
void FullLookColdFilter(benchmark::State& state) {
    look(state, false);
}

} // namespace

BENCHMARK(FullLook)->ArgsProduct({{50, 500, 5000}, {1, 3, 6}})->Unit(benchmark::kMicrosecond);
BENCHMARK(FullLookColdFilter)->ArgsProduct({{50, 500, 5000}, {1, 6}})->Unit(benchmark::kMicrosecond);

SENSING_BENCHMARK_MAIN()
