#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

/// Bookkeeping of the observer hub's attachments: which apps are wanted, attached or being
/// attached, and how long a failed app waits before it is tried again. Pure; main thread.
struct ObserverBook {
    struct Failure {
        int count = 0;
        double last = 0; // system uptime of the last failure, in seconds
        bool operator==(const Failure&) const = default;
    };
    struct Plan {
        std::vector<int32_t> attachPIDs; // ascending
        std::vector<int32_t> detachPIDs; // ascending
        bool operator==(const Plan&) const = default;
    };

    /// After n failures an app waits the n-th delay (the last one from the fifth failure on).
    static constexpr std::array<double, 5> retryDelays{2, 4, 8, 16, 30};
    static double retryDelay(int failures);

    std::set<int32_t> wanted;
    std::set<int32_t> attached;
    std::set<int32_t> attaching;
    std::map<int32_t, Failure> failures;

    /// Takes the apps now in scope; answers whom to attach (now marked attaching) and to detach.
    Plan plan(const std::set<int32_t>& wantedNow, double now);
    /// Records an attachment's outcome; true when the app now counts as attached.
    bool attachFinished(int32_t pid, bool success, double now);

    bool operator==(const ObserverBook&) const = default;
};
