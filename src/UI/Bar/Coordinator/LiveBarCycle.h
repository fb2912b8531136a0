#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Engine/Rules/BarCyclePlan.h"
#include "Engine/Sensing/FullScreenMemory.h"
#include "Engine/Sensing/HiddenAppsMemory.h"
#include "Model/BarApp.h"
#include "Model/BarKey.h"
#include "Model/PinnedBarApp.h"
#include "Model/RecentApp.h"
#include "Platform/Screens.h"
#include "UI/Bar/Content/BarContent.h"
#include "UI/Bar/Coordinator/BarCycle.h"

class BarController;

/// The user's bars: each look is planned into one bar per display and visited desktop (pure,
/// `BarCyclePlan`), the bar set reconciled, the content built, then the models written. Remembers
/// the hidden and full-screen apps between looks, and follows app launches, hides and quits, the
/// recent apps store and the Dock.
class LiveBarCycle final : public BarCycle {
  public:
    explicit LiveBarCycle(BarController& c);
    ~LiveBarCycle() override;

    void watch(const WindowEnumerator& windows) override;
    void unwatch() override;
    void apply(const WindowSnapshot& snapshot, bool screensChanged) override;
    void barChanged(Bar&) override {}
    void barRemoved(Bar&) override {}
    bool isFullScreen(int32_t pid, uint32_t displayID) const override;
    void forgetHidden(int32_t pid) override { hiddenMemory_.kept.erase(pid); }

    const HiddenAppsMemory& hiddenMemory() const { return hiddenMemory_; }
    /// A new bar for the display's active desktop, its panel's hooks connected to the coordinator
    /// (weakly).
    std::shared_ptr<Bar> createBar(uint32_t displayID, const Platform::ScreenInfo& screen,
                                   const std::vector<BarApp>& apps, const std::vector<PinnedBarApp>& pinned,
                                   const std::optional<BarKey>& key, const std::vector<RecentApp>& recents,
                                   const Platform::ImageRef& stackIcon);

  private:
    /// What one display's bar shows in this cycle, built before any bar is touched.
    struct DisplayContent {
        BarCyclePlan::DisplayPlan plan;
        BarItems items;
    };

    // The cycle's steps, in order.
    void beginCycle(const WindowSnapshot& snapshot);
    /// The desktops of every display; the pinned store's keys are migrated to them on the way.
    std::unordered_map<uint32_t, DisplayDesktops> cycleDesktops(const WindowSnapshot& snapshot);
    void updateHiddenMemory(const WindowSnapshot& snapshot, const std::vector<uint32_t>& wanted,
                            const std::unordered_map<uint32_t, DisplayDesktops>& desktops);
    /// Whether the full-screen apps are looked at again: the displays, desktops or windows changed.
    bool fullScreenRecheck(const WindowSnapshot& snapshot, const std::vector<uint32_t>& wanted,
                           const std::unordered_map<uint32_t, DisplayDesktops>& desktops);
    std::vector<DisplayContent> buildContents(const std::vector<BarCyclePlan::DisplayPlan>& plans);
    void writeDisplay(const DisplayContent& content, const WindowSnapshot& snapshot, bool screensChanged);
    void endCycle(const WindowSnapshot& snapshot);

    void observeApps();

    BarController& c_;
    HiddenAppsMemory hiddenMemory_;
    FullScreenMemory fullScreenMemory_;
    uint64_t lastFullScreenSignature_ = 0;
    std::unordered_map<uint32_t, std::unordered_set<int32_t>> fullScreenByDisplay_;
    std::optional<Platform::ObserverToken> terminateObserver_;
    std::vector<Platform::ObserverToken> hideObservers_;
    std::optional<Platform::ObserverToken> launchObserver_;

    /// Declared last so it ends first.
    Platform::Lifetime<LiveBarCycle> life_{this};
};
