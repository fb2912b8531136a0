#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"
#include "Base/Lifetime.h"
#include "Engine/Previews/PreviewCard.h"
#include "Engine/Rules/BarDropAction.h"
#include "Engine/Rules/ClickAction.h"
#include "Model/BarKey.h"
#include "Model/MinimizedWindowInfo.h"
#include "Model/PinnedBarApp.h"
#include "Model/RecentApp.h"
#include "Model/WindowInfo.h"
#include "UI/Bar/Parts/BarServices.h"
#include "UI/Bar/Parts/BarStores.h"

class AppIconContent;
class BarAppStates;
class BarLooks;
class BarSet;
class BarTrash;
class ClickRecordStore;
class DockPanel;
class FolderLists;
class IconMenuTarget;
class WindowActivator;
struct IconMenuAction;
struct IconMenuItem;
namespace Platform {
struct MenuSpec;
struct TrashEmptyResult;
} // namespace Platform

/// What a person does to the icons of the bars: clicks (raise, minimize, send back, restore, launch,
/// unhide), the context menus of apps, recent apps, folders, groups and the Trash, drops on a bar,
/// and opening items, with an alert whenever nothing could open them. A part of the bars; main
/// thread only.
class IconActions {
  public:
    /// Every reference outlives the part; `stores` is read at each use.
    IconActions(const BarServices& services, const BarStores& stores, BarSet& bars, BarLooks& looks,
                BarTrash& trash, AppIconContent& content, BarAppStates& apps);
    ~IconActions();
    IconActions(const IconActions&) = delete;
    IconActions& operator=(const IconActions&) = delete;

    // Clicks and opening.
    void handleIconClick(DockPanel& panel, int index);
    /// A click on a running app's icon (or its row in a group's list) on the panel's display.
    void handleClick(DockPanel& panel, int32_t pid, bool isPinned);
    void launchApp(const std::string& appPath, const std::optional<std::string>& bundleID);
    /// Opens items with `appPath`, or each with its default app; when nothing could open them, an
    /// alert says so.
    void openItems(const std::vector<std::string>& urls, const std::optional<std::string>& appPath);
    /// Unhides and activates a running app, forgets it among the hidden ones kept on bars, and
    /// raises its windows on `displayID` once they are back.
    void unhideApp(int32_t pid, uint32_t displayID);
    /// A click on a window's card in a preview or an icon menu.
    void bringWindowForward(int32_t pid, const PreviewCard& card);

    // Menus.
    void showIconMenu(DockPanel& panel, int index, Point screenPoint);
    void showRecentMenu(const RecentApp& app, Point screenPoint, DockPanel& panel);
    /// The panel as its bar holds it, for actions that run later; empty for a panel of no bar.
    std::weak_ptr<DockPanel> weakPanel(DockPanel& panel);

    // Drops and pinning.
    bool handleDrop(const BarDropAction& action, DockPanel& panel);
    bool pinApps(const std::vector<std::pair<std::optional<std::string>, std::string>>& apps, int insertAt,
                 const std::vector<std::string>& shownIDs, const std::optional<BarKey>& key);

    /// Whether Option (Alt) is held as an icon menu opens; the keyboard's state when unset.
    void setOptionHeld(std::function<bool()> probe) { optionHeld_ = std::move(probe); }
    /// The item lists, whose notice the Trash menu puts away; set once both stand.
    void setFolders(FolderLists& folders) { folders_ = &folders; }

  private:
    /// What an app menu's actions work on, captured when the menu opens.
    struct MenuSubject;

    // Clicks and opening.
    /// Shows an item in the file manager; when none can, an alert says so.
    void revealItem(const std::string& path);
    void reopenApp(int32_t pid, bool hasAnyWindow);
    void raiseAfterUnhide(int32_t pid, uint32_t displayID, int attempt);
    void raiseUnhidden(int32_t pid, uint32_t displayID, int attempt);
    void bringOwnWindowsForward(const std::vector<uint32_t>& ids);
    void execute(const ClickAction& action, int32_t pid, const std::vector<WindowInfo>& appWindows,
                 const std::vector<MinimizedWindowInfo>& minimized);
    WindowActivator& activator();

    // Menus.
    bool fillSubject(DockPanel& panel, int index, MenuSubject& s);
    void perform(const MenuSubject& s, const IconMenuAction& action);
    Platform::MenuSpec makeMenu(const std::vector<IconMenuItem>& items, IconMenuTarget& target,
                                const std::function<void(const IconMenuAction&)>& perform);
    /// Runs the chosen item's closure on the next turn of the main loop, after the menu has closed.
    void fireLater(std::shared_ptr<IconMenuTarget> target, std::optional<int> tag);
    bool optionHeld() const;
    bool confirmForceQuit(const std::string& name);
    void showFolderMenu(DockPanel& panel, int index, const std::string& path);
    void showGroupMenu(DockPanel& panel, int index, const PinnedBarApp& group);
    void askGroupName(const std::string& groupID, const std::string& current);

    // Drops and the Trash.
    bool openDroppedFiles(const std::vector<std::string>& urls, int slotIndex, DockPanel& panel);
    bool addDroppedFolders(const std::vector<std::string>& urls, DockPanel& panel);
    bool moveToTrash(const std::vector<std::string>& urls);
    void showTrashMenu(DockPanel& panel, int index);
    /// Shows the Trash: where the file manager has a place of its own for it, there.
    void openTrash();
    void confirmAndEmptyTrash();
    void emptyTrash();
    void reportTrashFailure(const Platform::TrashEmptyResult& result, const std::string& folder);

    const BarServices& services_;
    const BarStores& stores_;
    BarSet& bars_;
    BarLooks& looks_;
    BarTrash& trash_;
    AppIconContent& content_;
    BarAppStates& apps_;
    FolderLists* folders_ = nullptr;
    ClickRecordStore& clickRecords_;
    /// This process's own ID: its windows are brought forward by the bars themselves.
    const int32_t ownPID_;
    /// Carries out the clicks' raises and minimizes; made on the first click.
    std::unique_ptr<WindowActivator> activator_;
    std::function<bool()> optionHeld_;
    /// Delayed calls and menu items hold this weakly and do nothing once the part is gone.
    Platform::Lifetime<IconActions> life_{this};
};
