#pragma once
#include <string>
#include <vector>

#include "Platform/SystemLocations.h"
#include "UI/Bar/Content/BarContentSource.h"

/// The setup flow's sample bars: a made-up set of apps, the same on every display, and no tail items,
/// badges or Trash of the user's.
class SampleBarContentSource final : public BarContentSource {
  public:
    /// One made-up app.
    struct Entry {
        std::string name;
        std::string bundleID;
        std::string path;
        bool operator==(const Entry&) const = default;
    };
    /// The made-up apps by role.
    struct Entries {
        std::vector<Entry> running;
        std::vector<Entry> pinned;
        std::vector<Entry> recent;
        bool operator==(const Entries&) const = default;
    };
    /// The desktop's own installed apps where it names enough of them, else a fixed set.
    static Entries entries(const std::vector<Platform::SystemLocations::SampleApp>& installed);

    /// The same look on every display, tagged as a preview, taking no input.
    Kind kind() const override;
    /// The displays only: the sample bars show no windows.
    std::function<WindowSnapshot()> snapshotMaker(BarContentBuilder& b,
                                                  const WindowEnumerator& enumerator) override;
    BarItems items(BarContentBuilder& b, const BarCyclePlan::DisplayPlan& plan) override;
    std::vector<RecentApp> recents(BarContentBuilder& b, const BarItems& items) override;
    std::vector<BarApp> runningApps(BarContentBuilder& b, const BarCyclePlan::DisplayPlan& plan,
                                    const BarItems& items, const WindowSnapshot& snapshot) override;
    std::vector<BarAccessory> accessories(BarContentBuilder& b, const std::string& displayUUID) override;
    bool watchesTrash(const BarContentBuilder& b) const override;
    bool readsBadges(const BarContentBuilder& b) const override;
};
