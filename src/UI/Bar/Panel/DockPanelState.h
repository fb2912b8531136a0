#pragma once
// The private state and steps of DockPanel, shared by its files (one per concern). Not for callers.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Engine/Previews/HoverStateMachine.h"
#include "Engine/Rules/OpenAppDragSession.h"
#include "Engine/Rules/PinnedDragSession.h"
#include "Model/BarApp.h"
#include "Model/PinnedBarApp.h"
#include "Model/SnapPosition.h"
#include "Platform/PanelHost.h"
#include "Platform/Pointer.h"
#include "Platform/RunLoop.h"
#include "Platform/Support/Animator.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"

class BarRootView;
class DockBarView;
class GlassBackgroundView;

struct DockPanel::State {
    // Out of line, where the pop-ups below are whole types: the files of the other concerns
    // never make or end one.
    State(DockPanel& self, DockPanelServices services);
    ~State();

    DockPanel& self;
    DockPanelServices services;
    std::unique_ptr<Platform::PanelWindow> window;
    BarRootView* root = nullptr;
    GlassBackgroundView* background = nullptr;
    DockBarView* barView = nullptr;
    std::vector<Platform::ObserverToken> tokens;
    /// Held weakly by every delayed call and pop-up hook: gone with the panel.
    Platform::Lifetime<State> alive{this};

    BarEdge edge = BarEdge::bottom;
    Size fullSize;
    Point contentOffset;
    bool glassOn = true;
    bool isHiddenState = false;
    bool isMenuOpen = false;
    bool closed = false;

    // Slide
    Platform::Animator::Handle slideAnimation;
    std::function<void(bool)> slideCompletion;

    // Press and bar move
    std::optional<int> pressedIndex;
    /// The identity of what a plain press hit, so a release after an update finds the same item.
    std::string pressedIdentity;
    Point pressScreenPoint;
    Platform::ScopedCancellable barMoveTimer;
    bool barMovePressActive = false;
    bool barMoving = false;
    Point barMoveOrigin;

    // Hover and previews
    std::optional<int> hoveredIndex;
    std::optional<int> lastHoverSlot;
    HoverStateMachine machine;
    Platform::ScopedCancellable previewTimer;
    std::optional<int> previewIconIndex;
    bool hoverTrash = false;
    Platform::ScopedCancellable trashTipTimer;

    // Pinned drag
    std::optional<PinnedDragSession> pinnedDrag;
    std::vector<PinnedBarApp> pinnedBeforeDrag;
    std::string pinnedPressedID;

    // Open-app drag
    std::optional<OpenAppDragSession> openDrag;
    struct Lists {
        std::vector<BarApp> apps;
        std::vector<PinnedBarApp> pinned;
    };
    Lists openBefore;
    struct Frozen {
        int pinned = 0, open = 0, tail = 0;
    };
    Frozen openFrozen;
    std::optional<BarApp> openApp;

    // Drag feedback
    std::optional<Point> ghostHome;
    int dragEpoch = 0;
    DragRemoveState removeState = DragRemoveState::none;
    std::optional<double> outsideSince;
    Platform::ScopedCancellable removeTimer;
    std::optional<Point> lastPinnedLocal;
    std::optional<Point> lastDragScreen;
    bool removeAllowed = false;
    std::optional<std::string> groupCandidate;
    std::optional<std::string> groupArmed;
    Platform::ScopedCancellable groupTimer;
    Platform::Animator::Handle reorderAnimation;

    // Lists
    std::optional<BarListKind> shownList;
    std::optional<BarListKind> hoverList;
    Platform::ScopedCancellable listOpenTimer;
    Platform::ScopedCancellable listCloseTimer;
    bool pointerInListPanel = false;
    struct ListDrag {
        std::string unit;
        std::string memberID;
    };
    std::optional<ListDrag> listDrag;

    // Drops: folder and app checks of one drag, asked once per path.
    std::map<std::string, bool> dropDirectoryCache;
    std::map<std::string, bool> dropAppCache;

    // Pop-ups, created on first use and released once they have stayed hidden a while.
    std::unique_ptr<PreviewPanel> previewStorage;
    std::unique_ptr<RecentAppsPanel> recentStorage;
    std::unique_ptr<ItemListPanel> listStorage;
    std::unique_ptr<DragGhostWindow> ghostStorage;
    /// When each pop-up was last made or seen shown (uptime).
    struct PopUpsSeen {
        double preview = 0, recent = 0, list = 0, ghost = 0;
    };
    PopUpsSeen popUpsSeen;
    Platform::ScopedCancellable popUpReleaseTimer;
    /// Notes that a pop-up was made now and arms the release check.
    void popUpMade(double& seen);
    /// Makes the list pop-up kept in `storage` on this bar's panels and pointer, in the bar's glass,
    /// counted in `seen`; a left press on an icon of this bar that `opensIt` is not a press outside it.
    template <class ListPopUp>
    ListPopUp& makeListPopUp(std::unique_ptr<ListPopUp>& storage, double& seen,
                             std::function<bool(std::optional<int> icon)> opensIt) {
        storage = std::make_unique<ListPopUp>(*services.panels, services.pointer);
        popUpMade(seen);
        storage->background().setGlass(glassOn);
        storage->shouldIgnoreLocalPress = pressOnIconThat(std::move(opensIt));
        return *storage;
    }
    /// Whether a press event is a left press in this bar's window on an icon that `opensIt`.
    std::function<bool(const Platform::PointerEvent&)>
    pressOnIconThat(std::function<bool(std::optional<int> icon)> opensIt);
    /// Releases each pop-up hidden for `popUpReleaseDelay`; checks again while any is left.
    void releaseHiddenPopUps();

    // Making (DockPanel.cpp)
    /// The bar's window with its glass and the view that draws the icons.
    void makeWindow();
    /// The root view's pointer, hover and drop events, passed on while the panel lives.
    void followRootView();
    /// Closes the overlays when the model's lists change identity.
    void followModelLists();
    /// Closes the overlays when the window moves or the desktop or screens change.
    void followWindowAndDesktop();

    Platform::WeakRef<State> weak() const { return alive.weak(); }
    double now() const;
    BarModel& model() { return self.model(); }
    Rect barFrame() const;
    Rect visibleFrame() const;
    double screenScale() const;
    std::vector<Rect> screenFrames() const;
    Point contentPoint(Point screen) const;
    void placePopUp(Platform::PanelWindow& popUp, Size size, Point anchor);
    void dismissOverlays();
    DragGhostWindow& ghost();
    /// The Trash's slot, if the Trash is on the bar.
    std::optional<int> trashSlot() const;

    // Events (DockPanelPress.cpp)
    /// One pointer event reaching the bar's window; true when consumed.
    bool sendEvent(const Platform::PointerEvent& event);
    /// A left press: starts an icon drag or a press that may become a bar move.
    bool leftPressed(Point at);
    /// A left release: ends the icon drag or settles the press.
    bool leftReleased(Point at);
    bool showContextMenu(const Platform::PointerEvent& event);
    void beginBarMove();
    void barMoveStep(Point screen);
    void finishPress(Point releaseScreen);
    void deliverClick(int index);
    void cancelListDrag();
    void cancelAllDrags();

    // Hover (DockPanelHover.cpp)
    void perform(const HoverStateMachine::Actions& actions);
    void scheduleTimer();
    void previewPointerExited();
    void hoverTrashChanged(bool hovering);
    void resetMachineOpen();

    // Lists and grid (DockPanelPopups.cpp)
    void hoverListChanged(std::optional<BarListKind> kind);
    void scheduleListClose();
    void listRowDragged(int row, ListDragPhase phase, Point screen);
    /// A group member's row starts to be dragged out of its list.
    void listDragBegan(int row, Point q);
    /// The member is dropped: removed, taken out onto the bar, or flown back to its group.
    void listDragEnded(Point q);
    void recentPicked(int cell);

    // Pinned drag (DockPanelPinnedDrag.cpp)
    void beginPinnedDrag(int slot, int pinnedIndex, Point screen);
    void pinnedDragMoved(Point screen);
    void pinnedReleased();
    void cancelPinnedDrag(bool notify);
    void updateGroupIntent(Point local, const PinnedBarApp& dragged);
    void updateRemoveState();
    bool isOverAnotherBar(Point screen) const;
    void setDropSlot(std::optional<int> slot);
    void resetDragWishes();
    std::optional<Point> slotCenterOfDragged(const std::string& bundleID) const;
    void endGhost(std::optional<Point> landing);
    void moveGhost(Point screen);
    void writePinnedAnimated(std::vector<PinnedBarApp> pinned);

    // Open-app drag (DockPanelOpenDrag.cpp)
    void beginOpenDrag(int slot, int openIndex, Point screen);
    void openDragMoved(Point screen);
    void openDragReleased();
    /// A press on an open app that never became a drag: the click on it, wherever it is now.
    void clickPressedApp(const std::optional<BarApp>& pressedApp);
    /// Pins, reorders or sends home the dragged open app; false when a hook ended the panel.
    bool dropOpenApp(const OpenAppDragSession& session, const Lists& before,
                     const std::optional<Point>& home);
    void cancelOpenDrag(bool notify);
    void abandonOpenPress();
    void startOpenDragVisuals(int dragged, Point screen);
    void endOpenDragVisuals();
    void showOpenDrag(const std::optional<OpenAppDrag::Target>& target, int dragged);
    void restore(const Lists& lists);

    // Drops (DockPanelDrops.cpp)
    BarDropAction dropAction(const std::vector<std::string>& urls, Point windowPoint);
    int dropOperation(const std::vector<std::string>& urls, Point windowPoint);
    bool performDrop(const std::vector<std::string>& urls, Point windowPoint);
    void dropEnded();
    bool isDirectoryCached(const std::string& path);
    /// Whether the platform calls what is at `path` an app; asked once per path and drag.
    bool isAppCached(const std::string& path);
};

/// Drag operations answered to a file drag over the bar.
namespace DropOperation {
constexpr int none = 0, copy = 1, generic = 4, move = 16;
}
