#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"
#include "Engine/Rules/BarDropAction.h"
#include "Model/BarKey.h"
#include "UI/Bar/Panel/BarListKind.h"
#include "UI/Bar/Panel/BarPlatform.h"
#include "UI/Bar/PopUps/ListPanelItem.h"

class BarModel;
struct BarApp;
struct RecentApp;
struct PreviewContent;
struct PreviewCard;
struct BarPanelLayout;
enum class BarEdge;

namespace Platform {
class RunLoop;
class Clock;
class Screens;
class PanelHost;
class PanelWindow;
class Pointer;
class Animator;
class MenuPresenter;
struct MenuSpec;
class NotificationCenter;
class FileSystem;
class AppBundles;
} // namespace Platform

class ItemListPanel;
class RecentAppsPanel;
class PreviewPanel;
class DragGhostWindow;
class ShortcutNotice;

/// The removal intent of an icon dragged off its bar.
enum class DragRemoveState { none, remove, trash };

/// The facilities a bar panel stands on; the coordinator hands in its own, tests the simulated ones.
/// Pointers left null are facilities the panel then does without (no menus, no pointer polling);
/// the file system tells folders apart for drops.
struct DockPanelServices : BarPlatform {
    /// Posts the desktop-switch notification, which dismisses the pop-ups.
    Platform::NotificationCenter* workspaceCenter = nullptr;
    /// The screens; their change notification dismisses the pop-ups too.
    Platform::Screens* screens = nullptr;
    /// The one notice of the process, for the Trash tip.
    ShortcutNotice* notice = nullptr;
    /// This app's own process id: a drop on our own running icon is a drop on the bar.
    int32_t ownPID = 0;
    /// What this desktop calls an app: only that is pinned by a drop. Without it nothing is.
    const Platform::AppBundles* appBundles = nullptr;
};

/// What an item list shows: an optional title and its rows.
struct ListContent {
    std::optional<std::string> title;
    std::vector<ListPanelItem> items;
    bool operator==(const ListContent&) const = default;
};

/// The window of one bar (one display and desktop): hosts the bar view drawn from its own model,
/// reports the pointer to the preview logic, runs the press, drag and drop gestures and owns the
/// pop-ups beside it. It decides nothing about apps, windows or settings: all it learns leaves
/// through the hooks below, which the coordinator sets when it creates the bar; all it shows comes
/// in through its model and the operations below. Main thread only.
///
/// Geometry: frames are global with y up; "local" points are in the bar content (origin at its
/// bottom left, y up), independent of `contentOffset`.
class DockPanel {
  public:
    DockPanel(uint32_t displayID, std::string displayUUID, Rect frame, DockPanelServices services);
    ~DockPanel();
    DockPanel(const DockPanel&) = delete;
    DockPanel& operator=(const DockPanel&) = delete;

    // ---- Hooks, set by the coordinator. An unset hook is skipped. ----
    /// A press on the bar ended (clicked or not), also after every icon drag's release.
    std::function<void()> onPressFinished;
    /// A click delivered on a slot.
    std::function<void(int slot)> onIconClick;
    /// A preview opens for a slot.
    std::function<PreviewContent(DockPanel&, int slot)> previewContentProvider;
    /// After a preview is shown: load its pictures at the screen scale; the completion may be called
    /// later and more than once, on the main thread.
    std::function<void(const PreviewContent&, double scale,
                       std::function<void(uint32_t windowID, Platform::ImageRef image)> completion)>
        thumbnailLoader;
    /// A preview card was clicked.
    std::function<void(DockPanel&, int slot, const PreviewCard&)> onCardClick;
    /// The preview's help button was clicked.
    std::function<void()> onScreenRecordingHelp;
    /// A preview, item list or recent-apps grid opened or closed, or an icon menu opened or closed.
    std::function<void()> onPreviewStateChanged;
    /// A recent app was picked in the grid.
    std::function<void(const RecentApp&)> onRecentAppPicked;
    /// "Clear List" was pressed in the grid.
    std::function<void()> onClearRecents;
    /// How many recent apps the grid lays out; 8 unless set.
    std::function<int()> recentLimit;
    /// The hovered slot changed.
    std::function<void(int slot)> onIconHovered;
    /// A right or control press on a slot that has a menu; `screenPoint` is where it happened.
    std::function<void(DockPanel&, int slot, Point screenPoint)> onContextMenu;
    /// A context press on a cell of the recent-apps grid; `screenPoint` is the cell's top-left corner.
    std::function<void(const RecentApp&, Point screenPoint)> onRecentContextMenu;
    /// A pinned drag reordered: the new order of bundle identifiers to store.
    std::function<void(const std::vector<std::string>&)> onPinnedReordered;
    /// Files were dropped on the bar; true when taken.
    std::function<bool(const BarDropAction&)> onDrop;
    /// An open-app drag reordered the open apps; true when taken.
    std::function<bool(const std::vector<std::string>&)> onOpenAppsReordered;
    /// A running app was dragged into the pinned area: the app, its insert index and the pinned
    /// bundle identifiers as shown; true when pinned.
    std::function<bool(const BarApp&, int insertAt, const std::vector<std::string>&)> onOpenAppPinned;
    /// Whether an open-app drag offers pinning; by default when the app has a bundle location.
    std::function<bool(const BarApp&)> canPinApp;
    /// The slot layout may have changed during or after a drag.
    std::function<void()> onDragLayoutChanged;
    /// An icon or list-row drag ended.
    std::function<void()> onDragFinished;
    /// A pinned app or group member was dragged off the bar or onto the Trash; true when unpinned.
    std::function<bool(const std::string& bundleID)> onPinnedRemoved;
    /// A pinned app was dropped onto another: dragged and target identifiers; true when grouped.
    std::function<bool(const std::string& dragged, const std::string& target)> onPinnedGrouped;
    /// A group member was dragged out of its list onto the bar; true when taken out.
    std::function<bool(const std::string& memberID, int insertAt, const std::vector<std::string>& pinnedIDs)>
        onGroupMemberTakenOut;
    /// The content of an item list about to open; none keeps it closed.
    std::function<std::optional<ListContent>(DockPanel&, const BarListKind&)> listProvider;
    /// A row of an item list was picked.
    std::function<void(DockPanel&, const BarListKind&, int row)> onListPicked;
    /// The Trash's item count for its tip; 0 unless set, none while the Trash cannot be read.
    std::function<std::optional<int>()> trashItemCount;
    /// The pointer started hovering the Trash item, or the Trash item was clicked.
    std::function<void()> onTrashLook;
    /// The panel's window moved or was resized, by the program or by the user dragging the bar.
    std::function<void()> onWindowMoved;

    // ---- Identity and state the coordinator reads and writes. ----
    uint32_t displayID() const { return displayID_; }
    const std::string& displayUUID() const { return displayUUID_; }
    BarModel& model() { return *model_; }
    const BarModel& model() const { return *model_; }
    std::optional<BarKey> barKey;
    /// Off for a bar that only shows (the setup flow's preview): it ignores the pointer, presses and
    /// drops.
    bool takesInput = true;
    /// The resting frame placement gave the panel; pop-ups and slot centres use it when present.
    std::optional<Rect> settledFrame;
    /// Set by a list-pick handler to keep the list open after the pick; it holds while the handler
    /// runs (a menu it pops included) and is cleared once the pick is done.
    bool keepListOpen = false;

    BarEdge edge() const;
    /// Stores the edge and writes the model's `vertical` when it differs.
    void setEdge(BarEdge edge);

    /// The full size of the bar content; setting it also sizes the content container.
    Size fullSize() const;
    void setFullSize(Size size);
    /// Where the content container sits inside the panel; non-zero while clipped at a screen edge.
    Point contentOffset() const;
    void setContentOffset(Point offset);

    /// The visible frame of the bar's screen, or the bar's frame when its screen is gone.
    Rect visibleFrame() const;
    /// The panel's frame on screen (global, y up).
    Rect frame() const;
    void setFrame(Rect frame);
    bool isVisible() const;
    double alpha() const;
    void setAlpha(double alpha);
    bool hasShadow() const;
    void setHasShadow(bool shadow);
    /// Whether the panel stands on the desktop shown now.
    bool isOnActiveDesktop() const;

    /// Turns the glass look on or off for the bar and every pop-up that exists; later pop-ups copy it.
    void setGlass(bool on);
    bool glassOn() const;
    /// Records the auto-hidden state; becoming hidden closes the pop-ups.
    void setHiddenState(bool hidden);
    bool isHiddenState() const;

    /// Animates the panel to `layout` over `duration` seconds (smoothstep). A slide still running
    /// reports false to its completion; the finished slide reports true.
    void slide(const BarPanelLayout& layout, double duration, std::function<void(bool finished)> completion);
    void cancelSlide();
    bool isSliding() const;
    /// The person is dragging the bar itself (a press on its empty space has left the click radius).
    bool isMovedByPointer() const;

    /// Keeps an open preview in step with the windows of the previewed app.
    void windowsChanged(const std::set<uint32_t>& currentWindowIDs);

    // ---- Pop-ups. ----
    /// Seconds a pop-up stays hidden before its window and widgets are released (made again when
    /// next shown): a bar runs all day, its pop-ups a few seconds at a time.
    static constexpr double popUpReleaseDelay = 30;
    /// The content of the preview shown now, if any; never makes the preview panel.
    const PreviewContent* shownPreviewContent() const;
    /// How many pop-up windows (preview, recent apps, item list, drag ghost) exist now.
    int popUpCount() const;
    /// Closes the preview and resets the hover timing.
    void closePreview();
    /// Hides the preview panel and forgets the previewed slot.
    void hidePreviewWindow();
    void showPreview(int slot);
    std::optional<int> previewIconIndex() const;
    PreviewPanel& preview();

    void showList(const BarListKind& kind);
    void closeList();
    std::optional<BarListKind> shownList() const;
    ItemListPanel& listPanel();

    void openRecentPanel();
    /// Hides the recent-apps grid when open and reports the change.
    void hideRecentPanel();
    RecentAppsPanel& recentPanel();
    bool isRecentPanelOpen() const;

    /// Pops `menu` up beside slot `slot` and waits for it to close; the chosen tag, if any. Returns
    /// none at once without a menu presenter. The panel may have been closed when this returns.
    std::optional<int> popUp(const Platform::MenuSpec& menu, int slot);
    /// Pops `menu` up at the top-right corner of row `row` of the item list.
    std::optional<int> popUpMenuFromListRow(const Platform::MenuSpec& menu, int row);
    bool isMenuOpen() const;

    // ---- Window ordering. ----
    void orderFrontRegardless();
    /// Ends every drag, closes the pop-ups and takes the panel off screen.
    void orderOut();
    /// As `orderOut`, for good.
    void close();

    // ---- Geometry shared by every pop-up. ----
    /// The slot under a content point; none in gaps, on separators, in the margins and while hidden.
    std::optional<int> iconIndex(Point local) const;
    /// The centre of slot `slot` on screen.
    Point slotCenterOnScreen(int slot) const;
    /// The kind of list slot `slot` opens, if any.
    std::optional<BarListKind> listKind(std::optional<int> slot) const;
    /// The slot that opens list `kind`.
    std::optional<int> slot(const BarListKind& kind) const;
    bool isStackSlot(std::optional<int> slot) const;

    // ---- Pointer and gestures (driven by the bar's root view; public for tests). ----
    void pointerMoved(Point local);
    void pointerLeft();
    bool pinnedDragStarted() const;
    bool openDragStarted() const;
    bool listDragActive() const;
    DragRemoveState removeState() const;

    /// The panel's own window (tests and the screenshot command reach its widget through it).
    Platform::PanelWindow& window();

    struct State;

  private:
    const uint32_t displayID_;
    const std::string displayUUID_;
    std::unique_ptr<BarModel> model_;
    std::unique_ptr<State> state_;
};
