#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Base/Lifetime.h"
#include "Platform/Desktop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/SystemLocations.h"
#include "Platform/X11/X11Clients.h"
#include "Platform/X11/X11EventIntake.h"
#include "Platform/X11/X11Listing.h"
#include "Platform/X11/X11ProcessApps.h"
#include "Platform/X11/X11RootState.h"
#include "Platform/X11/X11WorkspaceActs.h"

namespace Platform {
class ElementObserver;
class QtPanelHost;
class QtPointer;
class QtWorkspaceServices;
namespace Posix {
class XdgAutostartLoginItems;
}
} // namespace Platform

namespace Platform::X11 {

class Connection;
class X11HotKeys;
class X11AppBundles;
class XbelRecentDocuments;
class X11ScreenCapture;
class X11Badges;
class X11Pointer;
class X11PanelWindows;
class X11DesktopLook;
class X11TimeEvents;

/// A copy of the model: the root's state and the clients.
struct X11State : X11Root {
    std::unordered_map<uint32_t, X11Client> clients;
};

/// A real X11 desktop under an EWMH window manager: a connection of its own beside Qt's, a model of
/// the windows, desktops and monitors kept in step by the server's events, and every desktop
/// facility answered from that model (the files, folders, tools and panels by the Qt and POSIX
/// backends). Queries are safe from any thread; events are read on the main thread.
class X11Desktop final : public Desktop {
  public:
    /// The most desktops the model believes in.
    static constexpr int64_t maxDesktops = X11RootState::maxDesktops;

    /// Connects to `display` (empty: $DISPLAY). `isUsable()` tells whether a compliant window
    /// manager answered; `whyNotUsable()` says what is missing.
    X11Desktop(RunLoop& loop, const std::string& display = {});
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    bool isUsable() const { return usable_; }
    /// Whether an X server answered at all (it may still lack a compliant window manager).
    bool hasServer() const;
    const std::string& whyNotUsable() const { return why_; }

    /// Whether an X server answers at `display` (empty: $DISPLAY), the reason when not; whether its
    /// window manager will do is for the desktop itself to find out.
    static bool probe(const std::string& display, std::string* why);

    Screens& screens() override;
    WindowServer& windowServer() override;
    Workspace& workspace() override;
    Accessibility& accessibility() override;
    ProcessExitWatcher& processExitWatcher() override;
    std::shared_ptr<const Defaults> foreignDefaults(const std::string&) override { return nullptr; }
    AppBundles& appBundles() override;
    HotKeys& hotKeys() override;
    RecentDocuments& recentDocuments() override;
    PanelHost& panelHost() override;
    Pointer& pointer() override;
    ScreenCapture& screenCapture() override;
    FileSystem& fileSystem() override;
    FolderWatcher& folderWatcher() override;
    TrashEmptier& trashEmptier() override;
    ToolRunner& toolRunner() override;
    /// Badges from the launcher-entry signal on the session bus.
    BadgeSource* badgeSource() override;
    /// Opening at login through the session's autostart folder.
    LoginItems& loginItems() override;
    NotificationCenter& systemEvents() override { return center_; }
    NotificationCenter& distributedNotifications() override { return distributed_; }
    void start() override;
    void stop() override;
    std::string backendName() const override { return "x11"; }
    /// A freedesktop desktop's words, with the file manager's name from its desktop entry and the
    /// system's from os-release (read once, at first use).
    const DesktopWords& words() const override;

    /// This desktop's table of places: desktop entries are its apps, MIME types its document types.
    /// `entries` are the installed entries (a desktop's own `entries()` saves reading them again).
    static SystemLocations locations(const std::vector<DesktopEntry>& entries);
    /// The same over the entries installed now.
    static SystemLocations locations();

    /// The windows in the listing `was` but not in `now`, and those in `now` but not in `was` (in
    /// their order, each once).
    static std::pair<std::vector<uint32_t>, std::vector<uint32_t>>
    listingChanges(const std::vector<uint32_t>& was, const std::vector<uint32_t>& now);

    /// A copy of the model (tests and the world view).
    X11State state() const;
    std::vector<X11App> apps() const;
    /// The installed desktop entries.
    std::vector<DesktopEntry> entries() const;
    /// Reads the desktop entries again.
    void rescanEntries();
    Connection& connection() { return *conn_; }

  private:
    mutable std::optional<DesktopWords> words_;
    class ScreensView;
    class WindowServerView;
    class WorkspaceView;
    class AccessibilityView;
    friend class X11HotKeys;
    friend class X11ScreenCapture;

    /// Our panels as windows of this server: their order, desktops and backdrop from it.
    void placePanelsOnThisServer();
    // Model upkeep (main thread).
    void handleEvent(const void* event);
    void applyPending();
    /// Reads the root's `parts` (`X11RootPart`s) and the windows new to its lists; answers the windows
    /// whose place must be read (the new ones, or every one after a desktop switch).
    std::vector<uint32_t> readRoot(uint32_t parts = rootAll);
    void readMonitors();
    /// Finds the windows that keep room but are no clients (a manager's own taskbar) among the
    /// windows near the root, outside the clients. Asked when the work area or the monitors change,
    /// or one of those found, or a frame it sits in, changed.
    void readOutsideStruts();
    /// Works out each monitor's visible frame from the windows that keep room. Mutex held.
    void refreshVisibleFrames();
    void readClients(const std::vector<uint32_t>& ids);
    void readGeometry(const std::vector<uint32_t>& ids);
    /// Posts what changed since `before` and the apps `appsThen` (none: the apps did not change). With
    /// `changed` (the windows touched since, as they were then, none for a new one), only those windows
    /// are compared and `before.clients` is not looked at.
    void announce(const X11State& before, const std::vector<X11App>* appsThen,
                  const std::unordered_map<uint32_t, std::optional<X11Client>>* changed = nullptr);
    /// The hidden apps that show a window again among `changed` (a new one, or one the window manager
    /// brought back), now hidden no more: the windows put away with them stay minimized. Mutex held.
    std::vector<RunningApp>
    appsShownAgain(const std::unordered_map<uint32_t, std::optional<X11Client>>& changed);
    /// Brings the processes and apps in line with the windows; `regroup` gathers them again all the
    /// same. Mutex held.
    void recomputeApps(bool regroup = false);
    /// Follows what a regrouping of the apps did. Mutex held.
    void regrouped(const X11ProcessApps::Regrouped& r);
    /// Gives the windows that changed, and every window when what all entries share changed, new
    /// revisions. Mutex held.
    void reviseEntries(const X11State& before,
                       const std::unordered_map<uint32_t, std::optional<X11Client>>& changed);
    /// A window's window-list entry. Mutex held.
    PlistValue entryOf(const X11Client& c, bool onScreen, const Rect& origin) const;

    // Helpers (mutex held).
    /// What `state()` answers.
    X11State copyOfModel() const;
    Rect origin() const;
    /// The windows listed, top first, as `options` ask; good while the mutex stays held.
    const std::vector<X11Listing::ListedWindow>& listed(uint32_t options) const;
    bool isMinimized(const X11Client& c) const;
    bool isAppWindow(const X11Client& c) const;
    int64_t layerOf(const X11Client& c) const;
    /// The owner a window is listed with: its app's key, else its process; 0 for none.
    int32_t ownerOf(const X11Client& c) const;
    RunningApp runningApp(const X11App& app) const;
    int64_t spaceID(size_t monitorIndex, int64_t desktop) const;
    size_t monitorOf(const Rect& rootRect) const;
    /// The windows an app's element lists, top first: those of all its processes.
    std::vector<const X11Client*> appWindows(int32_t pid) const;
    /// Whether the app keyed `key` lists the window among its windows (those of `appWindows`).
    bool listsAsWindowOf(const X11Client& c, int32_t key) const;
    /// Every app window of the app keyed `key`, on any desktop, and in `owners` the processes that
    /// have one.
    std::vector<uint32_t> everyWindowOf(int32_t key, std::unordered_set<int32_t>* owners = nullptr) const;

    // Requests (any thread).
    void moveResizeWindow(uint32_t id, std::optional<Point> origin, std::optional<Size> size);
    bool hideApp(int32_t pid);
    bool unhideApp(int32_t pid);
    /// An Accessibility event: on the app element (window 0) or a window's element.
    struct PendingAX;
    /// Delivers the events to the observers on the next turn of the run loop.
    void postAX(std::vector<PendingAX> events);
    void notify(const char* name, std::optional<RunningApp> app = std::nullopt);
    void launched(int32_t pid, const DesktopEntry& entry);

    // The model's chain: Connection -> X11EventIntake (what to read again) -> X11RootState (the root,
    // its stacking) -> X11Clients (the windows listed) -> X11ProcessApps (their owners as apps) and
    // X11Listing (the clients in stacking order). Queries answer from these under `mutex_`, and
    // `acts_` sends what they decide. Made in the constructor, wired in `applyPending`.
    RunLoop& loop_;
    std::unique_ptr<Connection> conn_;
    std::unique_ptr<X11EventIntake> intake_;
    std::unique_ptr<X11RootState> root_;
    std::unique_ptr<X11Clients> clients_;
    X11ProcessApps processApps_;
    X11Listing listing_;
    /// Guards the model: the root's state, the clients, the apps, the listing and the acts' books.
    /// Not taken again by a thread that holds it: what runs under it calls only the helpers marked
    /// "Mutex held".
    mutable std::mutex mutex_;
    bool usable_ = false;
    std::string why_;
    bool started_ = false;
    int32_t ownPID_ = 0;
    ActivationPolicy ownPolicy_ = ActivationPolicy::accessory;
    std::vector<std::weak_ptr<ElementObserver>> observers_;

    NotificationCenter center_;
    NotificationCenter distributed_;
    std::unique_ptr<ScreensView> screens_;
    std::unique_ptr<WindowServerView> windowServer_;
    std::unique_ptr<WorkspaceView> workspace_;
    std::unique_ptr<AccessibilityView> accessibility_;
    /// Process exits, for the processes we launched.
    std::unique_ptr<ProcessExitWatcher> exits_;
    /// Exits as the interfaces know them: an app's key ends with its last process.
    class AppExitView;
    std::unique_ptr<AppExitView> appExits_;
    /// What the workspace does to windows and apps.
    std::unique_ptr<X11WorkspaceActs> acts_;
    std::unique_ptr<X11AppBundles> bundles_;
    std::unique_ptr<X11HotKeys> hotKeys_;
    std::unique_ptr<RecentDocuments> recents_;
    std::unique_ptr<QtPanelHost> panels_;
    std::unique_ptr<X11PanelWindows> panelWindows_;
    /// The compositor and the background picture behind our panels; only when they are X windows.
    std::unique_ptr<X11DesktopLook> look_;
    /// The day, clock, time-zone and wake events for the live icons.
    std::unique_ptr<X11TimeEvents> timeEvents_;
    std::unique_ptr<QtPointer> qtPointer_;
    std::unique_ptr<X11Pointer> pointer_;
    std::unique_ptr<X11ScreenCapture> capture_;
    std::unique_ptr<FileSystem> files_;
    std::unique_ptr<FolderWatcher> folders_;
    std::unique_ptr<TrashEmptier> trash_;
    std::unique_ptr<ToolRunner> tools_;
    std::unique_ptr<QtWorkspaceServices> services_;
    std::unique_ptr<X11Badges> badges_;
    std::unique_ptr<Posix::XdgAutostartLoginItems> loginItems_;
    Lifetime<X11Desktop> life_{this};
};

} // namespace Platform::X11
