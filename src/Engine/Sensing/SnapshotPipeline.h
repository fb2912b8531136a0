#pragma once
#include <functional>

#include "Engine/Sensing/WindowEnumerator.h"
#include "Model/WindowSnapshot.h"
#include "Platform/Clock.h"

/// The snapshot-making function a coordinator hands to its change monitor: the window enumerator,
/// then the real-window filter, then the minimized-window finder, each stage given the current date.
namespace SnapshotPipeline {

/// One stage after the enumerator: takes a snapshot and the wall-clock date, returns a snapshot. The
/// snapshot is handed over, not copied: a look among thousands of windows is copied by no stage.
using Stage = std::function<WindowSnapshot(WindowSnapshot, double now)>;
using Maker = std::function<WindowSnapshot()>;

struct Stages {
    std::function<bool()> normalAppsOnly; // read at every look; true when unset
    Stage realWindows;                    // `RealWindowFilter::apply`; skipped when unset
    Stage minimized;                      // `MinimizedWindowFinder::apply`; skipped when unset
};

/// `enumerator` and `clock` must outlive the maker.
Maker compose(const WindowEnumerator& enumerator, const Platform::Clock& clock, Stages stages);

/// Sample bars show the displays only, whatever windows are open.
Maker sampleBars(const WindowEnumerator& enumerator);

} // namespace SnapshotPipeline
