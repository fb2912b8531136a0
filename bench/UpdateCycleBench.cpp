// One update cycle of the bar coordinator, from a snapshot to the bar models, against the desktop's
// size: an unchanged snapshot (what every forced poll costs) and a snapshot in which one window moved
// to another display (the common change).
#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimSystemIcons.h"
#include "Platform/Support/Animator.h"
#include "SensingBenchWorld.h"
#include "Settings/BarPositionStore.h"
#include "Settings/ClickRecordStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Content/RealBarContentSource.h"
#include "UI/Bar/Coordinator/BarController.h"

namespace {

struct UpdateCycleWorld {
    SensingBenchWorld::Desk d;
    Platform::SimFileSystem files{d.clock};
    Platform::SimSystemIcons icons;
    Platform::Animator animator{d.loop, d.clock};
    Platform::NotificationCenter center{&d.loop};
    std::shared_ptr<Platform::MemoryDefaults> defaults = std::make_shared<Platform::MemoryDefaults>("bench");
    Preferences preferences{defaults};
    BarPositionStore positions{defaults};
    ClickRecordStore clicks{d.desk->workspace()};
    RecentAppsStore recents{defaults, std::string("com.tavrelin.app"), d.desk->workspace(), files, d.clock};
    PinnedAppsStore pinned{defaults, center, std::string("com.tavrelin.app")};
    std::unique_ptr<BarController> controller;

    UpdateCycleWorld(int windows, int displays) : d(windows, displays) {
        defaults->set(PinnedAppsStore::migratedKey, true);
        BarController::Services s;
        s.loop = &d.loop;
        s.clock = &d.clock;
        s.desktop = d.desk.get();
        s.fileSystem = &files;
        s.panels = &d.desk->panelHost();
        s.pointer = &d.desk->pointer();
        s.animator = &animator;
        s.icons = &icons;
        s.trashFolder = "/trash";
        s.notifications = &center;
        // Trusted, nothing chosen: the normal mode, as for a user who granted Accessibility.
        s.mode = std::make_shared<const OperatingModePolicy::Gate>([] { return std::nullopt; },
                                                                   [] { return true; });
        controller =
            std::make_unique<BarController>(s, BarStores{positions, preferences, clicks, recents, pinned},
                                            std::make_unique<RealBarContentSource>());
        controller->start();
        d.loop.advance(0);
    }
};

void UpdateCycle(benchmark::State& state, bool changeOneWindow) {
    SensingBenchWorld::keepHeap();
    UpdateCycleWorld w(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    WindowSnapshot a = w.controller->makeSnapshot();
    WindowSnapshot b = a;
    if (changeOneWindow && !b.windows.empty() && b.displays.size() > 1) {
        // The front window goes to the next display: two bars change their apps.
        auto& win = b.windows.front();
        win.displayID =
            win.displayID == b.displays[0].displayID ? b.displays[1].displayID : b.displays[0].displayID;
    } else if (changeOneWindow && !b.windows.empty()) {
        b.windows.front().frame.x += 10;
    }
    w.controller->apply(a, false);
    w.controller->apply(b, false);
    bool flip = false;
    for (auto _ : state) {
        w.controller->apply(flip ? b : a, false);
        flip = !flip;
    }
    state.counters["windows"] = static_cast<double>(a.windows.size());
    state.counters["bars"] = static_cast<double>(w.controller->bars().displayCount());
}

void UnchangedSnapshot(benchmark::State& state) {
    UpdateCycle(state, false);
}
void OneChangedWindow(benchmark::State& state) {
    UpdateCycle(state, true);
}

} // namespace

BENCHMARK(UnchangedSnapshot)->ArgsProduct({{50, 500, 5000}, {1, 4}})->Unit(benchmark::kMicrosecond);
BENCHMARK(OneChangedWindow)->ArgsProduct({{50, 500, 5000}, {1, 4}})->Unit(benchmark::kMicrosecond);

// Bars are widgets: the benchmark runs an offscreen application, as the UI tests do.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    SensingBenchWorld::keepHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
