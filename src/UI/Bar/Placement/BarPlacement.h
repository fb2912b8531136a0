#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "Base/Geometry.h"
#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Model/BarPanelLayout.h"
#include "Model/DockPlacement.h"
#include "Model/SnapPosition.h"
#include "Platform/Screens.h"
#include "UI/Bar/Parts/BarFrames.h"

class Bar;
class BarController;
class BarPositionStore;
class DockPanel;
class DockRectMonitor;

/// Where the bars stand: each display's snap position (saved, or a default beside the system Dock),
/// the frames that follow from it, placing and sliding the panels, the user's drags that settle at
/// the nearest snap position, and the Dock locator that keeps the bars clear of the Dock.
class BarPlacement final : public BarFrames {
  public:
    /// `store` holds the saved positions; it outlives this part.
    BarPlacement(BarController& c, BarPositionStore& store);
    ~BarPlacement();
    BarPlacement(const BarPlacement&) = delete;
    BarPlacement& operator=(const BarPlacement&) = delete;

    // Screens.
    std::optional<Platform::ScreenInfo> screen(uint32_t displayID) const override;
    std::string displayUUID(uint32_t displayID) const;

    // Positions.
    /// A display's position when none is saved: `fallback` when set, else beside the system Dock.
    SnapPosition defaultPosition(uint32_t displayID) const;
    /// The position every display without a saved one takes; none puts them beside the Dock.
    void setFallbackPosition(std::optional<SnapPosition> fallback) { fallback_ = fallback; }
    SnapPosition resolvedPosition(const std::string& displayUUID, const Platform::ScreenInfo& screen,
                                  int iconCount, int pinnedCount, int tail);
    SnapPosition position(uint32_t displayID) const;
    void setPosition(const SnapPosition& position, uint32_t displayID);
    bool hasSavedPosition(uint32_t displayID) const;
    void resetPosition(uint32_t displayID);
    void resetAllPositions();
    /// Displays with a saved position, by display UUID.
    std::set<std::string> savedPositionUUIDs() const;
    /// Calls `changed` after every change of the saved positions; none without a notification centre.
    Platform::ObserverToken observePositions(std::function<void()> changed);

    // Frames and placing.
    Rect barFrame(const SnapPosition& position, Size size, const Platform::ScreenInfo& screen) const;
    Rect shownFrame(const Bar& bar, const Platform::ScreenInfo& screen) const override;
    void place(Bar& bar, const Platform::ScreenInfo& screen, bool animated) override;
    void move(Bar& bar, const BarPanelLayout& layout, bool animated);
    void apply(const SnapPosition& position, Bar& bar);

    // The user moving a bar, and resizes during icon drags.
    /// The bar's panel moved or changed size: the person's gesture starts or goes on with a move;
    /// any other frame than the one set last is put back.
    void barDidMove(Bar& bar);
    void settle(Bar& bar);
    void removeSnapOverlay(Bar& bar);
    void dragLayoutChanged(DockPanel& panel);

    // The Dock locator.
    /// The system Dock's display and its "orientation" preference, as the owner reads them.
    using DockInfo = std::function<std::pair<std::optional<uint32_t>, std::string>()>;
    void setDockInfo(DockInfo info) { dockInfo_ = std::move(info); }
    void makeDockLocator();
    /// Starts the Dock locator when it is wanted, else stops it.
    void syncDockLocator();
    void stopDockLocator();
    bool dockRectWanted() const;
    bool isDockLocatorRunning() const;
    /// The Dock locator's handler: keeps the placement and re-places the bars.
    void dockPlacementChanged(const std::optional<DockPlacement>& placement);

  private:
    void putBack(Bar& bar);
    void scheduleSettle(Bar& bar);
    void updateSnapOverlay(Bar& bar);
    /// Index into `SnapPosition::all()` of the plain snap frame nearest to where the panel stands.
    static int nearestSnapIndex(const Bar& bar, const Platform::ScreenInfo& screen);

    BarController& c_;
    BarPositionStore& store_;
    std::optional<SnapPosition> fallback_;
    DockInfo dockInfo_;
    std::optional<DockPlacement> dockPlacement_; // none until the Dock locator reports one
    std::shared_ptr<DockRectMonitor> dockLocator_;
    Platform::Lifetime<BarPlacement> life_{this};
};
