#pragma once
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "Model/BarKey.h"

/// Keeps a hidden app (its windows gone from the screen) on the bars where it was last seen.
struct HiddenAppsMemory {
    using Bars = std::unordered_set<BarKey>;

    std::unordered_map<int32_t, Bars> seen;      // bars on which the app was last seen with windows
    std::unordered_map<int32_t, Bars> kept;      // bars on which a hidden app keeps its icon
    std::unordered_map<int32_t, int> emptyLooks; // consecutive looks of a visible app on no bar

    /// One look: `bars` are the bars the app has windows on now; `hasVisibleWindows` whether one of
    /// them is on screen.
    void observe(int32_t pid, bool isHidden, const Bars& bars, bool hasVisibleWindows);
    /// The workspace reported the app hidden.
    void didHide(int32_t pid);
    void didTerminate(int32_t pid);

    /// Seen bars survive this many consecutive empty looks less one.
    static constexpr int forgetAfterEmptyLooks = 3;
};
