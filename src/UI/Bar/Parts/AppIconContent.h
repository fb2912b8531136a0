#pragma once
#include <cstdint>
#include <vector>

#include "Engine/Previews/PreviewCard.h"
#include "Model/WindowSnapshot.h"

class MinimizedWindowFinder;
class RecentFilesProvider;

/// What the bars know of an app beyond its icon: the cards of its windows on a display, its recent
/// documents and the windows it minimized; and the live icons, drawn again when their look changes.
/// The content keeps them; the other parts read and ask through this.
class AppIconContent {
  public:
    /// The cards of the app's windows on the display, labelled and ordered as its preview shows
    /// them, without their pictures.
    virtual std::vector<PreviewCard> windowCards(const WindowSnapshot& snapshot, int32_t pid,
                                                 uint32_t displayID) = 0;
    virtual RecentFilesProvider& recentFiles() = 0;
    /// Where the snapshot's minimized windows come from; none when it shows none.
    virtual MinimizedWindowFinder* minimizedFinder() = 0;
    /// The live icons (calendars, clocks) are drawn again.
    virtual void redrawLiveIcons() = 0;

  protected:
    ~AppIconContent() = default;
};
