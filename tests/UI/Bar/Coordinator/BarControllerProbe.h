#pragma once
// The tests' view of the coordinator state that none of its parts offers.

#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/LiveBarCycle.h"
#include "UI/Bar/Hiding/BarHiding.h"

struct BarControllerProbe {
    /// The cycle of the user's bars.
    static LiveBarCycle& liveCycle(const BarController& c) { return dynamic_cast<LiveBarCycle&>(c.cycle()); }
    /// The user's bars' memory of hidden apps.
    static const HiddenAppsMemory& hiddenMemory(const BarController& c) {
        return liveCycle(c).hiddenMemory();
    }
    // The hiding part's pointer watcher, its deadline and its shortcut.
    static PointerWatcher* watcher(const BarController& c) { return c.hiding().watcher_.get(); }
    static bool deadlineArmed(const BarController& c) { return c.hiding().deadlineTimer_.isActive(); }
    static bool allBarsHidden(const BarController& c) { return c.hiding().barsHidden(); }
    static GlobalHotKey& hotKey(BarController& c) { return *c.hiding().hotKey_; }
    /// As when a cycle further up the stack is running.
    static void setApplying(BarController& c, bool applying) { c.isApplying = applying; }
};
