/*
 * Builds functions that produce a window snapshot on demand: compose() chains the enumerator with
 * the optional stages, while sampleBars() fills in only the displays and their detection method.
 * Nothing is read until the returned function is called.
 */
#include "Engine/Sensing/SnapshotPipeline.h"

namespace SnapshotPipeline {

Maker compose(const WindowEnumerator& enumerator, const Platform::Clock& clock, Stages stages) {
    // The maker owns the stages but holds the enumerator and the clock by reference.
    return [&enumerator, &clock, stages = std::move(stages)] {
        const bool normalOnly = stages.normalAppsOnly ? stages.normalAppsOnly() : true;
        WindowSnapshot snapshot = enumerator.makeSnapshot(normalOnly);
        if (stages.realWindows) snapshot = stages.realWindows(std::move(snapshot), clock.now());
        // A fresh date: the filter's Accessibility requests may have taken a while.
        if (stages.minimized) snapshot = stages.minimized(std::move(snapshot), clock.now());
        return snapshot;
    };
}

Maker sampleBars(const WindowEnumerator& enumerator) {
    return [&enumerator] {
        auto [displays, method] = enumerator.currentDisplays();
        WindowSnapshot snapshot;
        snapshot.displays = std::move(displays);
        snapshot.dockDetection = method;
        return snapshot;
    };
}

} // namespace SnapshotPipeline
