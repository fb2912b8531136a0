#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"
#include "Base/Observable.h"
#include "Base/ObserverToken.h"
#include "Engine/Rules/BarElement.h"
#include "Engine/Rules/BarLayout.h"
#include "Model/BarAccessory.h"
#include "Model/BarApp.h"
#include "Model/PinnedBarApp.h"
#include "Model/RecentApp.h"
#include "Model/SnapPosition.h"
#include "Model/TailItem.h"

/// The observable state of one bar: what its view draws, and the markers the panel's gestures set.
/// The coordinator writes the content on every update; the panel writes the press, drag and drop
/// markers and `vertical`. Every assignment of a field is announced, also of an equal value.
///
/// The slot index counts the pinned slots (the drop spot included while shown), then the open apps,
/// then the tail items; it is the coordinate the controller, panel, view and layout rules share.
class BarModel {
  public:
    Observable<std::vector<BarApp>> apps;
    Observable<std::vector<PinnedBarApp>> pinned;
    /// The pinned item being dragged; drawn fully transparent.
    Observable<std::optional<std::string>> draggingBundleID;
    /// One extra, empty pinned slot at the end, a place to drop an open app.
    Observable<bool> showsPinnedDropSpot{false};
    Observable<std::optional<int>> pressedSlot;
    /// The content sits at the panel's top-left instead of its centre.
    Observable<bool> anchorsToStart{false};
    Observable<std::optional<int>> dropSlot;
    Observable<double> iconSize{48.0};
    /// The width of the text an empty bar shows, as the UI measured it in the application's font;
    /// the empty bar's length makes room for it.
    Observable<double> emptyTextWidth{0.0};
    Observable<bool> vertical{false};
    Observable<std::vector<RecentApp>> recents;
    Observable<Platform::ImageRef> stackIcon;
    Observable<std::vector<BarAccessory>> accessories;
    /// An accessory without an icon is not shown.
    Observable<std::map<BarAccessory, Platform::ImageRef>> accessoryIcons;
    /// The pinned item a dragged pinned item would be grouped with.
    Observable<std::optional<std::string>> groupTargetID;
    /// Raw badge labels by process id.
    Observable<std::map<int32_t, std::string>> badges;

    /// The running app behind a slot, for previews and clicks.
    struct RunningTarget {
        int32_t pid = 0;
        std::string name;
        Platform::ImageRef icon;
        bool operator==(const RunningTarget&) const = default;
    };

    int pinnedSlotCount() const;
    bool hasStack() const;
    std::vector<TailItem> tailItems() const;
    int tailCount() const { return static_cast<int>(tailItems().size()); }
    int openCount() const { return static_cast<int>(apps().size()); }

    /// The bar's size on `edge` by the bar size rule, from this model's counts (the drop spot included)
    /// and icon size.
    Size barSize(BarEdge edge) const;

    /// None for the drop spot and for indices outside the bar.
    std::optional<BarLayout::Slot> slot(int index) const;
    std::optional<BarAccessory> accessory(int index) const;
    std::optional<RunningTarget> runningTarget(int index) const;
    /// A stable identity for each drawn element, so an icon keeps it when it moves along the bar.
    /// `offset` is the element's position in the sequence; only gaps and separators use it.
    std::string viewID(const BarElement& element, int offset) const;

    /// Calls `onChange` after any field's assignment; keep the tokens as long as it should be called.
    [[nodiscard]] std::vector<Platform::ObserverToken> observeAll(const std::function<void()>& onChange);
};
