#pragma once
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Model/BarKey.h"

/// Keeps an app whose window went into a full-screen Space on the bars where it was before.
/// The owner probes the candidates of each look (`FullScreenProbe`) and settles `pending` into `kept`.
struct FullScreenMemory {
    using Bars = std::unordered_set<BarKey>;
    using BarsByPID = std::unordered_map<int32_t, Bars>;

    BarsByPID previous; // non-empty bar sets of the last look
    BarsByPID kept;     // bars an app keeps while it has a window in a full-screen Space
    BarsByPID pending;  // candidates of this look with the bars they would keep

    /// Compares the bars each app has now with the last look; answers the apps to probe, each once.
    /// With `recheckKept`, apps already kept and still off every bar are probed again.
    std::vector<int32_t> look(const BarsByPID& barsNow, bool recheckKept);
};
