#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/Lifetime.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ProcessExitWatcher.h"
#include "Platform/RunLoop.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimFolderWatcher.h"
#include "Platform/Sim/SimHotKeys.h"
#include "Platform/Sim/SimLoginItems.h"
#include "Platform/Sim/SimPanelHost.h"
#include "Platform/Sim/SimPointer.h"
#include "Platform/Sim/SimRecentDocuments.h"
#include "Platform/Sim/SimScreenCapture.h"
#include "Platform/Sim/SimToolRunner.h"
#include "Platform/Sim/SimTrashEmptier.h"
#include "Platform/Sim/SimWorld.h"

namespace Platform {
class ElementObserver;
}

namespace Platform::Sim {

/// A whole desktop in memory: displays with their Spaces, apps, windows, the system Dock and the
/// permissions. Every facility answers from the same world, and changes have their real effects:
/// a minimized window leaves the on-screen list, a raised one moves to the front, a launch or a
/// quit is announced to the workspace's observers, a Space switch changes what is on screen.
///
/// Queries are safe from any thread. Mutators run on the main thread; the notifications and
/// Accessibility events they cause are delivered on the next turns of the run loop.
class SimDesktop final : public Desktop {
  public:
    /// An event of a scenario's timeline, `at` seconds after `start()`.
    struct TimelineEvent {
        double at = 0;
        std::string description;
        std::function<void(SimDesktop&)> apply;
    };

    /// Posted on `notificationCenter()` on the next turn after the world changed in a way that
    /// shows (windows, apps, Spaces, displays), once for a burst of changes.
    static constexpr const char* worldDidChange = "SimDesktop.worldDidChange";

    SimDesktop(RunLoop& loop, Clock& clock, SimWorld world = {});
    ~SimDesktop() override;
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    /// A desktop from a scenario (JSON text, see docs/simulated-desktop.md); null with a message
    /// in `error` when the scenario cannot be read.
    static std::unique_ptr<SimDesktop> fromScenario(const std::string& jsonText, RunLoop& loop, Clock& clock,
                                                    std::string* error = nullptr);
    static std::unique_ptr<SimDesktop> fromScenarioFile(const std::string& path, RunLoop& loop, Clock& clock,
                                                        std::string* error = nullptr);

    // Desktop
    Screens& screens() override;
    WindowServer& windowServer() override;
    Workspace& workspace() override;
    Accessibility& accessibility() override;
    ProcessExitWatcher& processExitWatcher() override;
    /// The Dock's domain ("com.apple.dock") with its "orientation", while the world has a Dock.
    std::shared_ptr<const Defaults> foreignDefaults(const std::string& domain) override;
    /// Starts playing the timeline.
    void start() override;
    /// Cancels the events of the timeline that have not happened yet.
    void stop() override;
    std::string backendName() const override { return "sim"; }
    NotificationCenter& notificationCenter() { return center_; }
    /// The installed app bundles (information lists, icon files, document and URL types).
    SimAppBundles& appBundles() override { return *appBundles_; }
    /// The system-wide hot keys.
    SimHotKeys& hotKeys() override { return *hotKeys_; }
    /// The index of recently used documents.
    SimRecentDocuments& recentDocuments() override { return *recentDocuments_; }
    /// Our panels, mirrored into the world as windows of our own process.
    SimPanelHost& panelHost() override;
    SimPointer& pointer() override;
    /// Generated pictures of the world's windows and displays.
    SimScreenCapture& screenCapture() override { return *capture_; }
    /// The world's files and folders (the Trash among them); they change on command.
    SimFileSystem& fileSystem() override { return *files_; }
    /// Reports changes of `fileSystem()` on the next turn of the run loop.
    SimFolderWatcher& folderWatcher() override { return *folderWatcher_; }
    SimTrashEmptier& trashEmptier() override { return *trashEmptier_; }
    /// The shortcuts tool, when the world has one.
    SimToolRunner& toolRunner() override { return *tools_; }
    /// The desktop's own centre: system events are posted beside the workspace's notifications.
    NotificationCenter& systemEvents() override { return center_; }
    NotificationCenter& distributedNotifications() override { return distributed_; }
    /// Opening this app at login: a recorded flag.
    SimLoginItems& loginItems() override { return loginItems_; }
    /// Records the request and answers false: this desktop has no settings pages of its own, so
    /// the app shows the way by hand (unless a test gave it pages with `setSettingsPanesOpen`).
    bool openSettingsPane(SettingsPane pane) override;
    void setSettingsPanesOpen(bool open);
    /// The texts as first written, unless a test asked for another desktop's words to see how
    /// the app reads there.
    const DesktopWords& words() const override { return words_; }
    void useWords(DesktopWords words) { words_ = std::move(words); }

    // Looking at the world.
    SimWorld world() const;
    std::optional<SimWindow> window(uint32_t id) const;
    std::optional<SimApp> app(int32_t pid) const;
    /// The ids of the windows on screen now, front to back.
    std::vector<uint32_t> onScreenWindowIDs() const;
    /// How many window-list entries the window server has built since the desktop was made.
    uint64_t windowEntriesBuilt() const;
    /// What was opened through the workspace: each URL with the app asked for ("" for the default app).
    std::vector<std::pair<std::string, std::string>> openedURLs() const;
    /// What was revealed in the file manager, one list of paths per request.
    std::vector<std::vector<std::string>> revealedPaths() const;
    const std::vector<TimelineEvent>& timeline() const { return timeline_; }
    /// The settings pages the app asked to open, in order.
    std::vector<SettingsPane> openedSettingsPanes() const;
    /// How often the app asked for Screen Recording (each time the system would prompt).
    int screenRecordingPrompts() const;
    /// The frontmost on-screen window at `location` (global, y up), 0 for none.
    uint32_t windowAt(Point location) const;
    /// This process's pid in the world.
    int32_t ownPID() const;
    /// Height of the main display, which turns y-up global points into the world's y-down ones.
    double mainDisplayHeight() const;

    // Changing the world (main thread).
    /// Starts an app with its windows; a pid or window ids of 0 are assigned. Returns the pid.
    int32_t launchApp(SimApp app, std::vector<SimWindow> windows = {});
    /// The app quits at once (as when force-quit): its windows go away.
    bool quitApp(int32_t pid);
    /// The app starts one more process of its own, as an app that runs one per window does; nobody
    /// hears of a launch. Returns the process's id (0 when the app is not running); windows it shows
    /// carry it in `SimWindow::process`.
    int32_t startProcess(int32_t pid);
    /// One process of an app ends, and its windows with it. The app goes on, under its number, while
    /// another of its processes lives; the last one ending ends the app, as a quit does. False for a
    /// process of no app.
    bool endProcess(int32_t process);
    /// Opens a window at the front; an id of 0 is assigned. Returns the id, 0 when the owner is not running.
    uint32_t openWindow(SimWindow window);
    bool closeWindow(uint32_t id);
    bool moveWindow(uint32_t id, const Rect& frame);
    bool setWindowTitle(uint32_t id, std::optional<std::string> title);
    bool minimizeWindow(uint32_t id);
    /// Puts a minimized window back on screen, at the front.
    bool restoreWindow(uint32_t id);
    bool raiseWindow(uint32_t id);
    bool activateApp(int32_t pid);
    bool hideApp(int32_t pid);
    bool unhideApp(int32_t pid);
    /// Makes `spaceID` the current Space of its display.
    bool switchSpace(uint32_t displayID, int64_t spaceID);
    /// Adds a Space at the end of a display's list; returns its id (0 for an unknown display).
    int64_t addSpace(uint32_t displayID, int64_t type, std::string uuid = {});
    /// Removes an ordinary desktop, as a person closing it does. Its windows, ours included, go to
    /// the desktop before it in its display's list (after it, when it was the first), which the
    /// display then shows if it showed the removed one; the change of the Space list is announced
    /// as a Space change, as the X11 desktop announces a change of the number of desktops. False
    /// for an unknown or full-screen Space and for a display's only desktop.
    bool removeSpace(int64_t spaceID);
    /// Moves a window into a new full-screen Space of its display and shows that Space; returns its id.
    int64_t enterFullScreen(uint32_t windowID);
    /// The window leaves its full-screen Space: it goes back to the desktop and frame it had
    /// before, the emptied Space is removed and that desktop is shown. False when the window is
    /// not full screen.
    bool exitFullScreen(uint32_t windowID);
    /// Adds a display (an id of 0 is assigned; a display without Spaces gets one desktop). Returns its id.
    uint32_t plugDisplay(SimDisplay display);
    /// Removes a display; its windows move to the main display's current Space.
    bool unplugDisplay(uint32_t id);
    void setAccessibilityTrusted(bool trusted);
    void setScreenRecordingGranted(bool granted);
    bool setAXBehaviour(int32_t pid, SimAXBehaviour behaviour);
    /// How captures of the app's windows behave; false when the app is not running.
    bool setCaptureBehaviour(int32_t pid, SimCaptureBehaviour behaviour);
    /// Replaces the app's menu bar; false when the app is not running.
    bool setMenuBar(int32_t pid, std::vector<SimMenuItem> menuBar);
    /// Makes reads of `attribute` on the window fail with `error` (or succeed again with none).
    bool setWindowAXFailure(uint32_t id, const std::string& attribute, std::optional<AXError> error);
    /// Replaces a key of the window's window-list entry; an absent value removes the key.
    bool setWindowEntryOverride(uint32_t id, const std::string& key, PlistValue value);
    void setWindowListAvailable(bool available);
    void setSpacesAvailable(bool available);
    /// Answers the managed-display-spaces query with `answer` as given (malformed lists included);
    /// none goes back to the world's own Spaces.
    void setManagedSpacesOverride(std::optional<PlistValue> answer);
    void setWindowIDLookupAvailable(bool available);
    /// Changes the status label (badge) of the Dock item with this title; false when there is none.
    bool setDockStatusLabel(const std::string& title, std::optional<std::string> label);
    /// The Dock quits and starts again with a new pid; returns it (0 without a Dock).
    int32_t relaunchDock();
    void setTimeline(std::vector<TimelineEvent> events);
    /// Moves the pointer to `location` (global, y up) with `modifiers` (`PointerModifier` bits) held.
    void movePointer(Point location, uint64_t modifiers = 0);
    /// Presses / releases one mouse button (`PointerButton` bit) where the pointer is.
    void pressButton(uint32_t button = PointerButton::left, uint64_t modifiers = 0);
    void releaseButton(uint32_t button = PointerButton::left, uint64_t modifiers = 0);
    /// False: this desktop cannot watch other apps' pointer events (global monitors are refused).
    void setGlobalPointerMonitorAvailable(bool available);
    /// A compositor starts or ends; our panels follow at once.
    void setCompositor(bool running);
    /// The machine wakes from sleep: `Workspace::didWake` on the next turn.
    void wake();
    /// Moves this process to another time zone (the TZ variable, as the system would) and posts
    /// `SystemEvent::timeZoneChanged` on the next turn.
    void changeTimeZone(const std::string& zone);
    /// The Dock's preferences change as when the user changes them: its domain reads the new
    /// values and "com.apple.dock.prefchanged" is posted on the distributed centre; a change of
    /// edge or auto-hide also changes the screens' visible frames.
    struct DockPreferences {
        std::optional<std::string> orientation;
        std::optional<bool> autohide;
        std::optional<bool> magnification;
    };
    bool setDockPreferences(const DockPreferences& preferences);
    /// Files with these name endings find no app to open them.
    void setUnopenableEndings(std::vector<std::string> endings);
    /// Whether a file manager answers requests to show items.
    void setFileManagerAnswers(bool answers);

  private:
    DesktopWords words_ = DesktopWords::original();
    class ScreensView;
    class WindowServerView;
    class WorkspaceView;
    class AccessibilityView;
    class ProcessExitView;
    using ExitHandle = OnceExitHandle;
    friend class SimPanelHost;
    friend class SimPointer;

    // All private helpers expect `mutex_` to be held.
    SimApp* findApp(int32_t pid);
    const SimApp* findApp(int32_t pid) const;
    SimWindow* findWindow(uint32_t id);
    const SimWindow* findWindow(uint32_t id) const;
    SimDisplay* findDisplay(uint32_t id);
    const SimDisplay* findDisplay(uint32_t id) const;
    const SimDisplay* displayOfSpace(int64_t spaceID) const;
    /// Removes a full-screen Space that no window holds any more, showing the display's first
    /// desktop when it was the one shown.
    void dropEmptyFullScreenSpace(int64_t spaceID);
    bool isOnScreen(const SimWindow& w) const;
    RunningApp runningApp(const SimApp& app) const;
    void bringToFront(uint32_t id);
    void setFrontmost(int32_t pid);
    void pickNewFrontmost();
    int32_t nextPid() const;
    uint32_t nextWindowID() const;
    /// A window id that no window will be given; our panels keep theirs while ordered out.
    uint32_t reserveWindowID();
    /// Keeps higher layers in front of lower ones, each layer in its own order.
    void restackByLayer();
    int64_t nextSpaceID() const;
    void removeApp(int32_t pid);
    void doMinimize(SimWindow& w);
    void doRestore(SimWindow& w);
    std::vector<ScreenInfo> screenInfos() const;
    PlistValue windowEntry(const SimWindow& w, bool onScreen) const;
    /// The revision of the window's entry: a new one whenever what the entry is made of changed
    /// since the last query.
    uint64_t entryRevision(const SimWindow& w, bool onScreen) const;
    /// The windows a window-list query names, front to back, each with whether it is on screen.
    std::vector<std::pair<const SimWindow*, bool>> listedWindows(uint32_t options) const;
    PlistValue spaceDictionary(const SimSpace& s) const;
    Rect dockListFrame() const;

    /// Announces `worldDidChange` on the next turn, unless that is already on its way.
    void worldChanged();
    /// Posts a workspace (or screens) notification on the next turn of the run loop. One of the same
    /// name for the same app already on its way gives way to this one, which comes last.
    void notify(const char* name, std::optional<RunningApp> app = std::nullopt);
    /// Delivers an Accessibility event to the observers registered for it on `on`, on the next turn;
    /// one of the same name for the same element already on its way gives way to this one.
    void emitAX(const AXElement& on, const AXElement& subject, const std::string& name);
    void deliverPending();
    /// Plays the events of the timeline that are due, and arms one timer for the next.
    void playTimeline();
    void armTimeline();
    /// Waits as the app would before answering; an error when it does not answer in time.
    std::optional<AXError> awaitAnswer(const AXElement& element);
    void spendTime(double seconds);
    bool elementExists(const AXElement& element);

    AXElement windowElement(const SimWindow& w) const;
    AXElement dockListElement() const;
    AXElement dockItemElement(const SimDockItem& item) const;

    RunLoop& loop_;
    Clock& clock_;
    mutable std::recursive_mutex mutex_;
    std::unordered_map<uint32_t, std::size_t> windowIndex_; // see findWindow
    /// What each window's entry was last made of, and its revision then; compared at each query, so
    /// every way the world changes is caught.
    struct EntrySource {
        int32_t pid = 0;
        std::optional<std::string> ownerName, title;
        Rect frame;
        int64_t layer = 0;
        double alpha = 1.0;
        bool onScreen = false;
        PlistValue::Dictionary overrides;
        bool operator==(const EntrySource&) const = default;
    };
    struct EntryMemo {
        EntrySource source;
        uint64_t revision = 0;
    };
    mutable std::unordered_map<uint32_t, EntryMemo> entryMemos_;
    mutable uint64_t lastRevision_ = 0;
    mutable uint64_t entriesBuilt_ = 0;
    SimWorld world_;
    // Delivers on the desktop's loop, as the system delivers its notifications on the main thread.
    NotificationCenter center_{&loop_};
    std::unique_ptr<ScreensView> screens_;
    std::unique_ptr<WindowServerView> windowServer_;
    std::unique_ptr<WorkspaceView> workspace_;
    std::unique_ptr<AccessibilityView> accessibility_;
    std::unique_ptr<SimAppBundles> appBundles_ = std::make_unique<SimAppBundles>();
    std::unique_ptr<SimHotKeys> hotKeys_ = std::make_unique<SimHotKeys>();
    std::unique_ptr<SimRecentDocuments> recentDocuments_;
    std::unique_ptr<ProcessExitView> exits_;
    std::unique_ptr<SimScreenCapture> capture_;
    std::unique_ptr<SimFileSystem> files_;
    std::unique_ptr<SimFolderWatcher> folderWatcher_;
    std::unique_ptr<SimTrashEmptier> trashEmptier_;
    std::unique_ptr<SimToolRunner> tools_ = std::make_unique<SimToolRunner>();
    std::vector<std::pair<int32_t, std::weak_ptr<ExitHandle>>> exitWatches_;
    std::unordered_map<AXElement, double> timeouts_;
    /// Where a full-screen window came from: its Space and frame, for its way back.
    struct FullScreenOrigin {
        int64_t space = 0;
        Rect frame;
    };
    std::map<uint32_t, FullScreenOrigin> fullScreenOrigins_;
    std::vector<std::weak_ptr<ElementObserver>> observers_;
    std::vector<std::pair<std::string, std::string>> opened_;
    std::vector<std::vector<std::string>> revealed_;
    std::vector<SettingsPane> settingsPanes_;
    bool settingsPanesOpen_ = false;
    int screenRecordingPrompts_ = 0;
    SimLoginItems loginItems_;
    NotificationCenter distributed_;
    ObserverToken wallClockToken_;
    /// Posts a system event on the next turn of the run loop.
    void postSystemEvent(const char* name);
    std::vector<TimelineEvent> timeline_;
    // Played through one timer, whatever its length: the events in the order they fall due.
    std::vector<std::size_t> timelineOrder_;
    std::size_t timelineNext_ = 0;
    double timelineStart_ = 0;
    ScopedCancellable timelineTimer_;
    // What reaches the app on the next turn, a flood of one kind of event for one window or app
    // reaching it once: the last of each, in the order of the last ones.
    struct PendingEvent {
        std::weak_ptr<ElementObserver> observer; // none: a notification
        AXElement subject;
        std::string name;
        const void* sender = nullptr;
        std::optional<RunningApp> app;
    };
    std::vector<PendingEvent> pending_;
    bool deliveryPosted_ = false;
    uint32_t windowIDFloor_ = 0;
    bool worldChangePosted_ = false;
    // Reset first in the destructor: they take their windows out of the world as they go.
    std::unique_ptr<SimPanelHost> panels_;
    std::unique_ptr<SimPointer> pointer_;
    Lifetime<SimDesktop> life_{this}; // what delayed effects hold; ends first
};

} // namespace Platform::Sim
