#pragma once
#include <cstdint>
#include <vector>

#include "Base/Image.h"
#include "Model/BarApp.h"
#include "Model/PinnedBarApp.h"
#include "Model/RecentApp.h"
#include "Model/WindowSnapshot.h"
#include "Platform/Screens.h"
#include "UI/Bar/Parts/BarAppStates.h"

class Bar;
class BarController;
class WindowEnumerator;

/// How the coordinator turns each look into bars, and what else the bars follow. The content source
/// gives one: the user's bars (`LiveBarCycle`) plan a bar per display and desktop, follow the apps,
/// the recent apps and the Dock, and take input; the setup flow's preview (`SampleBarCycle`) shows
/// one made-up look on every display, follows nothing else and takes no input.
class BarCycle : public BarAppStates {
  public:
    virtual ~BarCycle() = default;

    /// Starts following what changes the bars besides the looks, once the coordinator stands;
    /// `windows` tells cheaply whether any window changed.
    virtual void watch(const WindowEnumerator& windows) = 0;
    /// Stops that, as the coordinator goes.
    virtual void unwatch() = 0;
    /// Makes, fills and closes the bars for `snapshot`.
    virtual void apply(const WindowSnapshot& snapshot, bool screensChanged) = 0;
    /// `bar` was filled or placed: what stands beside it follows.
    virtual void barChanged(Bar& bar) = 0;
    /// `bar` is going: what stands beside it goes first.
    virtual void barRemoved(Bar& bar) = 0;

  protected:
    /// The cycle's last step for one bar: writes what changed into its model, keeps it placed, and
    /// tells `barChanged`. A drag in progress keeps the lists it moves.
    void writeBar(BarController& c, Bar& bar, const std::vector<BarApp>& apps,
                  const std::vector<PinnedBarApp>& pinned, const std::vector<RecentApp>& recents,
                  const Platform::ImageRef& stackIcon, const Platform::ScreenInfo& screen);
};
