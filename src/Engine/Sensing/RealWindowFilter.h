#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "Engine/Sensing/SubroleCache.h"
#include "Model/WindowSnapshot.h"
#include "Platform/Accessibility.h"

/// Removes from a snapshot the windows whose Accessibility subrole is known and is not the standard
/// window's (dialogs, palettes, sheets), so that they put no app on a bar. Answers are remembered
/// while a window stays on screen; a failed read is retried 5 s later at the earliest.
class RealWindowFilter {
  public:
    static constexpr const char* standardSubrole = "AXStandardWindow";
    static constexpr double retryAfter = 5.0;

    /// `isEnabled` is asked at every look (the "real windows only" setting). `isTrusted` tells
    /// whether Accessibility may be used (the app's gate says normal); by default it may not.
    RealWindowFilter(Platform::Accessibility& ax, std::function<bool()> isEnabled,
                     std::function<bool()> isTrusted = {});

    /// `now` is the wall-clock date in seconds.
    WindowSnapshot apply(WindowSnapshot snapshot, double now);

    const SubroleCache& cache() const { return cache_; }

  private:
    Platform::Accessibility& ax_;
    std::function<bool()> isEnabled_;
    std::function<bool()> isTrusted_;
    SubroleCache cache_;
    // What becomes of a window: kept or dropped for its known subrole, kept while its subrole is
    // unknown, or decided once the unknown ones were asked about.
    enum class Fate : char { keep, drop, unknown, asked };
    // The windows of the last look, front to back: each cached window is among them.
    std::vector<uint32_t> lastOnScreen_;
    // Their fates, which hold for a known subrole while its window stays on screen.
    std::vector<Fate> lastFates_;
};
