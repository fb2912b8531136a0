#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Rules/BarCyclePlan.h"
#include "Model/BarAccessory.h"
#include "Model/BarApp.h"
#include "Model/RecentApp.h"
#include "Model/WindowSnapshot.h"
#include "UI/Bar/Content/BarContent.h"

class BarContentBuilder;
class MinimizedWindowFinder;
class WindowEnumerator;

/// Where the bars' items come from: the user's own stores, apps and windows, or the made-up set the
/// setup flow shows. Chosen where a controller is built; the content builder draws what it gives, and
/// the source reads its stores and services through that builder.
class BarContentSource {
  public:
    /// Which bars the content fills: the coordinator runs each kind by its own cycle.
    enum class Kind { user, sample };

    virtual ~BarContentSource() = default;

    virtual Kind kind() const = 0;

    /// How the bars' window snapshot is taken from the enumerator's look.
    virtual std::function<WindowSnapshot()> snapshotMaker(BarContentBuilder& b,
                                                          const WindowEnumerator& enumerator) = 0;
    /// Where the snapshot's minimized windows come from; none when it shows none.
    virtual MinimizedWindowFinder* minimizedFinder() { return nullptr; }

    /// The pinned items and recent entries of the bar `plan` describes.
    virtual BarItems items(BarContentBuilder& b, const BarCyclePlan::DisplayPlan& plan) = 0;
    /// The recent apps that bar shows, drawn.
    virtual std::vector<RecentApp> recents(BarContentBuilder& b, const BarItems& items) = 0;
    /// The running apps that bar shows, drawn; asked only when a bar is written.
    virtual std::vector<BarApp> runningApps(BarContentBuilder& b, const BarCyclePlan::DisplayPlan& plan,
                                            const BarItems& items, const WindowSnapshot& snapshot) = 0;
    /// The tail's items besides the recent apps' stack, in order.
    virtual std::vector<BarAccessory> accessories(BarContentBuilder& b, const std::string& displayUUID) = 0;
    /// Whether the Trash is followed for the tail's icon.
    virtual bool watchesTrash(const BarContentBuilder& b) const = 0;
    /// Whether the apps' badges are read.
    virtual bool readsBadges(const BarContentBuilder& b) const = 0;
};
