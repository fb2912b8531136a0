// The change monitor's full look: window list, real-window filter, minimized windows and the
// relevant-change comparison, against the desktop's size.
#include <benchmark/benchmark.h>

#include "Engine/RealWindowFilter.h"
#include "Engine/SnapshotChange.h"
#include "Engine/SnapshotPipeline.h"
#include "SensingBenchWorld.h"

namespace {

// Lists the minimized windows of the world, as the finder answers from its cache between scans.
SnapshotPipeline::Stage minimizedStage(Platform::Sim::SimDesktop& desk) {
    return [&desk](const WindowSnapshot& s, double) {
        WindowSnapshot out = s;
        const auto displays = s.displays;
        for (const auto& w : desk.world().windows)
            if (w.minimized)
                out.minimizedWindows.push_back(
                    {w.id, w.pid, "", {}, w.title, w.frame, displays.front().displayID, {}});
        return out;
    };
}

void look(benchmark::State& state, bool warmFilter) {
    SensingBenchWorld::Desk d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    WindowEnumerator enumerator(d.desk->windowServer(), d.desk->screens(), d.desk->workspace(),
                                d.dockDefaults);
    auto filter = std::make_unique<RealWindowFilter>(
        d.desk->accessibility(), [] { return true; }, [] { return true; });
    auto make = SnapshotPipeline::compose(
        enumerator, d.clock,
        {[] { return true; }, [&](const WindowSnapshot& s, double now) { return filter->apply(s, now); },
         minimizedStage(*d.desk)});
    std::optional<SnapshotChange::Relevant> last = SnapshotChange::relevant(make());
    std::size_t windows = 0;
    for (auto _ : state) {
        if (!warmFilter) {
            state.PauseTiming();
            filter = std::make_unique<RealWindowFilter>(
                d.desk->accessibility(), [] { return true; }, [] { return true; });
            state.ResumeTiming();
        }
        const WindowSnapshot s = make();
        auto relevant = SnapshotChange::relevant(s);
        benchmark::DoNotOptimize(*last == relevant);
        last = std::move(relevant);
        windows = s.windows.size();
    }
    state.counters["kept"] = static_cast<double>(windows);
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

BENCHMARK_MAIN();
