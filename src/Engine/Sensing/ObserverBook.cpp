/*
 * Decides which apps to attach to or detach from, and spaces out the tries after failures. plan()
 * marks each app it hands out as attaching; the caller must answer with attachFinished(), or later
 * plans keep passing that app over.
 */
#include "Engine/Sensing/ObserverBook.h"

#include <algorithm>

double ObserverBook::retryDelay(int failures) {
    // One failure picks index 0 (2 s), three pick index 2 (8 s), nine are clamped to index 4 (30
    // s).
    const int position = std::clamp(failures, 1, static_cast<int>(retryDelays.size()));
    return retryDelays[static_cast<std::size_t>(position - 1)];
}

ObserverBook::Plan ObserverBook::plan(const std::set<int32_t>& wantedNow, double now) {
    wanted = wantedNow;
    Plan result;
    for (auto it = attached.begin(); it != attached.end();) {
        if (wanted.count(*it)) {
            ++it;
            continue;
        }
        result.detachPIDs.push_back(*it);
        it = attached.erase(it);
    }
    std::erase_if(failures, [&](const auto& entry) { return !wanted.count(entry.first); });
    for (const int32_t pid : wanted) {
        if (attached.count(pid) || attaching.count(pid)) continue;
        if (const auto f = failures.find(pid); f != failures.end()) {
            // A hair of slack: uptimes are sums of decimal steps, and "exactly the delay" must count.
            if (now - f->second.last < retryDelay(f->second.count) - 1e-9) continue;
        }
        result.attachPIDs.push_back(pid);
        attaching.insert(pid);
    }
    return result;
}

bool ObserverBook::attachFinished(int32_t pid, bool success, double now) {
    attaching.erase(pid);
    // The app left the wanted set while its attachment ran: even a success is not recorded.
    if (!wanted.count(pid)) {
        failures.erase(pid);
        return false;
    }
    if (success) {
        attached.insert(pid);
        failures.erase(pid);
        return true;
    }
    auto& failure = failures[pid];
    failure.count += 1;
    failure.last = now;
    return false;
}
