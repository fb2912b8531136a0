/*
 * Adapts the bars' coordinator to the interface the settings code is written against, so that code
 * needs to know nothing of the coordinator's inner parts. It adds no state of its own beyond a
 * reference to the coordinator.
 */
#pragma once
#include "UI/Settings/SettingsBars.h"

// Declaring the name is enough, since only a reference is stored; the source file includes the
// full type.
class BarController;

/// The real bars' coordinator as the Settings window sees it.
class BarControllerBars final : public SettingsBars {
  public:
    /// The coordinator must have its folder and shortcut stores and outlive this object.
    explicit BarControllerBars(BarController& controller) : controller_(controller) {}

    PinnedAppsStore& pinnedStore() override;
    FolderListStore& folderStore() override;
    ShortcutsListStore& shortcutStore() override;
    bool isStopped() const override;
    void forcePoll() override;
    void syncGlass() override;
    void applyBehavior() override;
    bool applyShortcut() override;
    void setShortcutPaused(bool paused) override;
    void operatingModeChanged() override;
    SnapPosition position(uint32_t displayID) const override;
    void setPosition(const SnapPosition& position, uint32_t displayID) override;
    bool hasSavedPosition(uint32_t displayID) const override;
    void resetPosition(uint32_t displayID) override;
    void resetAllPositions() override;
    std::set<std::string> savedPositionUUIDs() const override;
    Platform::ObserverToken observePositions(std::function<void()> changed) override;
    BarChoices pinnedBarChoices() const override;

  private:
    // Not owned, and fixed for the adapter's whole life.
    BarController& controller_;
};
