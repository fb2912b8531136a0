/*
 * Remembers for each app the bars it last had windows on, copies them to `kept` when it hides, and
 * releases them once it is seen unhidden or with visible windows.
 */
#include "Engine/Sensing/HiddenAppsMemory.h"

void HiddenAppsMemory::didHide(int32_t pid) {
    if (kept.contains(pid)) return;
    auto s = seen.find(pid);
    if (s != seen.end() && !s->second.empty()) kept[pid] = s->second;
}

void HiddenAppsMemory::observe(int32_t pid, bool isHidden, const Bars& bars, bool hasVisibleWindows) {
    if (isHidden && !hasVisibleWindows) {
        didHide(pid);
        return;
    }
    kept.erase(pid);
    if (!bars.empty()) {
        seen[pid] = bars;
        emptyLooks.erase(pid);
        return;
    }
    // With a limit of 3, empty looks 1 and 2 are only counted and the third forgets the seen bars.
    const int count = [&] {
        auto e = emptyLooks.find(pid);
        return e == emptyLooks.end() ? 1 : e->second + 1;
    }();
    if (count < forgetAfterEmptyLooks) {
        emptyLooks[pid] = count;
    } else {
        seen.erase(pid);
        emptyLooks.erase(pid);
    }
}

void HiddenAppsMemory::didTerminate(int32_t pid) {
    kept.erase(pid);
    seen.erase(pid);
    emptyLooks.erase(pid);
}
