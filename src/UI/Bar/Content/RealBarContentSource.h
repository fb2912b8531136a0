#pragma once
#include <memory>
#include <optional>
#include <unordered_set>

#include "Model/BarKey.h"
#include "UI/Bar/Content/BarContentSource.h"

class RealWindowFilter;

/// The user's own bars: pinned items from the pinned store, recent apps from the recent store,
/// running apps from the window snapshot, the tail from the settings and the folder list.
class RealBarContentSource final : public BarContentSource {
  public:
    RealBarContentSource();
    ~RealBarContentSource() override;

    /// One bar per display and desktop, following the apps, the recent apps and the Dock.
    Kind kind() const override;
    /// The enumerator's windows, only those of ordinary apps and real windows where the settings ask
    /// so, with the minimized windows found through Accessibility.
    std::function<WindowSnapshot()> snapshotMaker(BarContentBuilder& b,
                                                  const WindowEnumerator& enumerator) override;
    MinimizedWindowFinder* minimizedFinder() override { return minimizedFinder_.get(); }
    BarItems items(BarContentBuilder& b, const BarCyclePlan::DisplayPlan& plan) override;
    std::vector<RecentApp> recents(BarContentBuilder& b, const BarItems& items) override;
    std::vector<BarApp> runningApps(BarContentBuilder& b, const BarCyclePlan::DisplayPlan& plan,
                                    const BarItems& items, const WindowSnapshot& snapshot) override;
    std::vector<BarAccessory> accessories(BarContentBuilder& b, const std::string& displayUUID) override;
    bool watchesTrash(const BarContentBuilder& b) const override;
    bool readsBadges(const BarContentBuilder& b) const override;

    /// The pinned store's entries for `key`, each matched to the running process that stands for it.
    static std::vector<BarPlanner::PinnedItem> pinnedItems(BarContentBuilder& b,
                                                           const std::optional<BarKey>& key,
                                                           const std::unordered_set<int32_t>& windowPIDsHere,
                                                           const std::unordered_set<int32_t>& hiddenHere);

  private:
    std::unique_ptr<RealWindowFilter> windowFilter_;
    std::unique_ptr<MinimizedWindowFinder> minimizedFinder_;
};
