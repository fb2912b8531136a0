#pragma once
#include <vector>

#include "Base/Image.h"
#include "Engine/Rules/BarPlanner.h"
#include "Model/BarApp.h"
#include "Model/PinnedBarApp.h"
#include "Model/RecentApp.h"
#include "Model/RecentAppEntry.h"

/// The items one bar lists, gathered before any bar is touched.
struct BarItems {
    /// The pinned apps as matched to running ones; the running apps leave these out.
    std::vector<BarPlanner::PinnedItem> pinnedItems;
    /// The pinned items as drawn, groups as one tile each.
    std::vector<PinnedBarApp> pinned;
    /// The recent apps the bar lists, not yet drawn.
    std::vector<RecentAppEntry> recentEntries;
};

/// What one bar shows, drawn.
struct BarContent {
    std::vector<BarApp> apps;
    std::vector<PinnedBarApp> pinned;
    std::vector<RecentApp> recents;
    Platform::ImageRef stackIcon;
};
