// One idle turn of the whole running app: the app delegate on a simulated desktop of two displays
// and `windows` windows, settled, then 3 s of virtual time in which nothing changes. A turn runs every
// timer that falls due in it: the change monitor's idle look (its quick signature; every fourth turn
// the full look it never skips for more than 10 s), one or two permission checks, and anything else
// that wakes while idle.
//
// The bound: a turn costs at most 100 µs at 50 windows (about 3 µs per wake-up each second, well
// under a thousandth of a core), and it paints and lays out nothing. A turn that repainted or laid
// out a widget ends the benchmark with an error.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>

#include <atomic>
#include <cstdlib>
#include <new>

#include "App/AppDelegate.h"
#include "App/Root/CompositionRoot.h"
#include "Platform/Doubles/VirtualClock.h"
#include "Platform/Support/MemoryDefaultsProvider.h"
#include "SensingBenchWorld.h"
#include "Settings/Preferences.h"

namespace {

std::atomic<long> allocations{0};

/// Counts what the widgets are asked to draw or lay out again.
struct RedrawCounter : QObject {
    long count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest ||
            e->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

void IdleTurn(benchmark::State& state) {
    SensingBenchWorld::Desk d(static_cast<int>(state.range(0)), 2);
    Platform::VirtualClock& clock = d.clock;
    Platform::ManualRunLoop& loop = d.loop;
    auto defaults = std::make_unique<Platform::MemoryDefaultsProvider>();
    defaults->standard()->set(Preferences::Keys::setupCompleted, Platform::PlistValue(true));
    defaults->standard()->set(Preferences::Keys::onboardingCompleted, Platform::PlistValue(true));
    auto app = std::make_unique<AppDelegate>(std::make_unique<CompositionRoot>(
        CompositionRoot::Parts{loop, clock, std::move(d.desk), std::move(defaults)}));
    app->applicationDidFinishLaunching();
    // Past the start-up and the 30 s of frequent looks that follow any activity.
    loop.advance(60);
    RedrawCounter redraws;
    qApp->installEventFilter(&redraws);
    const long allocatedBefore = allocations.load();
    long turns = 0;
    for (auto _ : state) {
        loop.advance(3.0);
        ++turns;
    }
    qApp->removeEventFilter(&redraws);
    state.counters["allocations"] =
        benchmark::Counter(double(allocations.load() - allocatedBefore) / double(std::max(turns, 1L)));
    state.counters["redraws"] = benchmark::Counter(double(redraws.count));
    if (redraws.count > 0) state.SkipWithError("an idle turn repainted or laid out a widget");
}
BENCHMARK(IdleTurn)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    SensingBenchWorld::keepHeap();
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
