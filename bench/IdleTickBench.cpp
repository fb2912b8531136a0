// The change monitor's idle tick: the quick window signature, against the desktop's size.
#include <benchmark/benchmark.h>

#include "Engine/Sensing/WindowEnumerator.h"
#include "SensingBenchWorld.h"

static void IdleTick(benchmark::State& state) {
    SensingBenchWorld::Desk d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    WindowEnumerator enumerator(d.desk->windowServer(), d.desk->screens(), d.desk->workspace(),
                                d.dockDefaults);
    for (auto _ : state)
        benchmark::DoNotOptimize(enumerator.quickSignature());
}
BENCHMARK(IdleTick)->ArgsProduct({{50, 500, 5000}, {1, 3, 6}})->Unit(benchmark::kMicrosecond);

SENSING_BENCHMARK_MAIN()
