#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/ObserverToken.h"
#include "Model/BarKey.h"
#include "Model/SnapPosition.h"

class FolderListStore;
class PinnedAppsStore;
class ShortcutsListStore;

/// What the Settings window needs of the bars' coordinator: the stores the bars read their lists
/// from, and the operations that re-apply a changed setting at once. The real bars' coordinator
/// serves it (`BarControllerBars`); tests use a recording one.
class SettingsBars {
  public:
    /// The bars whose pinned apps can be edited, and the one to preselect.
    struct BarChoices {
        std::vector<BarChoice> choices;
        std::optional<BarKey> start;
        bool operator==(const BarChoices&) const = default;
    };

    virtual ~SettingsBars() = default;

    // The stores the bars themselves follow, so an edit here reaches them through its notification.
    virtual PinnedAppsStore& pinnedStore() = 0;
    virtual FolderListStore& folderStore() = 0;
    virtual ShortcutsListStore& shortcutStore() = 0;

    /// True while the bars are stopped (while setup is open).
    virtual bool isStopped() const = 0;
    /// Rebuilds the bars from a fresh look at the desktop (screens unchanged).
    virtual void forcePoll() = 0;
    virtual void syncGlass() = 0;
    /// Re-applies the hiding mode, the strip and the fade.
    virtual void applyBehavior() = 0;
    /// Registers the stored shortcut (none while paused or stopped); false only when the system
    /// refused a combination.
    virtual bool applyShortcut() = 0;
    /// While paused, `applyShortcut()` registers no hot key.
    virtual void setShortcutPaused(bool paused) = 0;
    virtual void operatingModeChanged() = 0;

    // Bar positions per display.
    virtual SnapPosition position(uint32_t displayID) const = 0;
    virtual void setPosition(const SnapPosition& position, uint32_t displayID) = 0;
    virtual bool hasSavedPosition(uint32_t displayID) const = 0;
    virtual void resetPosition(uint32_t displayID) = 0;
    virtual void resetAllPositions() = 0;
    /// The UUIDs with a saved position, connected or not.
    virtual std::set<std::string> savedPositionUUIDs() const = 0;
    /// Calls `changed` after every change of a saved position, wherever it was made (a bar dragged
    /// to a new place, the Position section, a reset), until the token ends.
    [[nodiscard]] virtual Platform::ObserverToken observePositions(std::function<void()> changed) = 0;

    virtual BarChoices pinnedBarChoices() const = 0;
};
