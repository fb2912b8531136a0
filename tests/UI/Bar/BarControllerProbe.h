#pragma once
// The tests' view of the coordinator state that none of its parts offers.
#include "UI/Bar/Coordinator/BarController.h"

struct BarControllerProbe {
    static const HiddenAppsMemory& hiddenMemory(const BarController& c) { return c.hiddenMemory; }
    static PointerWatcher* watcher(const BarController& c) { return c.watcher.get(); }
    static bool deadlineArmed(const BarController& c) { return c.deadlineTimer.isActive(); }
    static bool allBarsHidden(const BarController& c) { return c.allBarsHidden; }
    static GlobalHotKey& hotKey(BarController& c) { return *c.hotKey; }
    /// As when a cycle further up the stack is running.
    static void setApplying(BarController& c, bool applying) { c.isApplying = applying; }
};
