#pragma once
#include <optional>
#include <unordered_set>

#include "Model/BarKey.h"
#include "UI/Bar/Content/BarContentSource.h"

/// The user's own bars: pinned items from the pinned store, recent apps from the recent store,
/// running apps from the window snapshot, the tail from the settings and the folder list.
class RealBarContentSource final : public BarContentSource {
  public:
    BarItems items(BarController& c, const BarCyclePlan::DisplayPlan& plan) override;
    std::vector<RecentApp> recents(BarController& c, const BarItems& items) override;
    std::vector<BarApp> runningApps(BarController& c, const BarCyclePlan::DisplayPlan& plan, const BarItems& items,
                                    const WindowSnapshot& snapshot) override;
    std::vector<BarAccessory> accessories(BarController& c, const std::string& displayUUID) override;
    bool watchesTrash(const BarController& c) const override;
    bool readsBadges(const BarController& c) const override;

    /// The pinned store's entries for `key`, each matched to the running process that stands for it.
    static std::vector<BarPlanner::PinnedItem> pinnedItems(BarController& c, const std::optional<BarKey>& key,
                                                           const std::unordered_set<int32_t>& windowPIDsHere,
                                                           const std::unordered_set<int32_t>& hiddenHere);
};
