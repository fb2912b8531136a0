#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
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
class BarLooks;
class BarPositionStore;
class BarSet;
class BarVisibility;
class DockPanel;
class DockRectMonitor;
class Preferences;
class SnapOverlayPanel;
struct BarServices;

/// Where the bars stand: each display's snap position (saved, or a default beside the system Dock),
/// the frames that follow from it, placing and sliding the panels, the user's drags that settle at
/// the nearest snap position, and the Dock locator that keeps the bars clear of the Dock.
class BarPlacement final : public BarFrames {
  public:
    /// Everything given outlives this part; `bars` may still be under construction.
    BarPlacement(const BarServices& services, const Preferences& preferences, BarPositionStore& store,
                 const BarSet& bars, BarLooks& looks);
    ~BarPlacement();
    BarPlacement(const BarPlacement&) = delete;
    BarPlacement& operator=(const BarPlacement&) = delete;
    /// The hiding, made after this part; set before the first bar is placed.
    void setVisibility(BarVisibility& visibility) { visibility_ = &visibility; }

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
    bool isMovedByPerson(const Bar& bar) const override;
    /// A new bar stands at its panel's first frame, the program's own.
    void barOpened(const Bar& bar);
    /// The bar closed: its frame state goes, with its snap overlay and pending settle.
    void barClosed(const Bar& bar);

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
    /// What the placement keeps of one bar's frame.
    struct FrameState;
    /// The tests' view of the frame state (tests/UI/Bar/Placement/BarPlacementProbe.h).
    friend struct BarPlacementProbe;

    FrameState& state(const Bar& bar);
    const FrameState* findState(const Bar& bar) const;
    void putBack(Bar& bar);
    void scheduleSettle(Bar& bar);
    void updateSnapOverlay(Bar& bar);
    /// Index into `SnapPosition::all()` of the plain snap frame nearest to where the panel stands.
    static int nearestSnapIndex(const Bar& bar, const Platform::ScreenInfo& screen);

    const BarServices& services_;
    const Preferences& preferences_;
    BarPositionStore& store_;
    const BarSet& bars_;
    BarLooks& looks_;
    BarVisibility* visibility_ = nullptr;
    std::unordered_map<const Bar*, std::unique_ptr<FrameState>> frames_;
    std::optional<SnapPosition> fallback_;
    DockInfo dockInfo_;
    std::optional<DockPlacement> dockPlacement_; // none until the Dock locator reports one
    std::shared_ptr<DockRectMonitor> dockLocator_;
    Platform::Lifetime<BarPlacement> life_{this};
};
