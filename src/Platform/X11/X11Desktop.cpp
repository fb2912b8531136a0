// The X11 desktop: its parts made and wired, the model kept in step, and what changed announced.
#include "Platform/X11/X11Desktop.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <algorithm>
#include <qguiapplication_platform.h>
#include <unistd.h>
#include <unordered_set>

#include "Base/ListingChanges.h"
#include "Platform/Posix/InotifyFolderWatcher.h"
#include "Platform/Posix/OsRelease.h"
#include "Platform/Posix/PosixFileSystem.h"
#include "Platform/Posix/PosixProcessExitWatcher.h"
#include "Platform/Posix/PosixToolRunner.h"
#include "Platform/Posix/PosixTrashEmptier.h"
#include "Platform/Posix/XdgAutostartLoginItems.h"
#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Qt/QtPointer.h"
#include "Platform/Qt/QtWorkspaceServices.h"
#include "Platform/Support/ElementObserver.h"
#include "Platform/X11/MimeApps.h"
#include "Platform/X11/X11AppBundles.h"
#include "Platform/X11/X11Badges.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11DesktopLook.h"
#include "Platform/X11/X11Facilities.h"
#include "Platform/X11/X11FileSystem.h"
#include "Platform/X11/X11HotKeys.h"
#include "Platform/X11/X11IconTheme.h"
#include "Platform/X11/X11Locations.h"
#include "Platform/X11/X11PanelWindows.h"
#include "Platform/X11/X11Pointer.h"
#include "Platform/X11/X11ScreenCapture.h"
#include "Platform/X11/X11TimeEvents.h"
#include "Platform/X11/XbelRecentDocuments.h"

namespace Platform::X11 {

namespace {

Q_LOGGING_CATEGORY(lcX11Desktop, "tavrelin.x11.desktop")

/// The key of the app that `pid` was a process of among `apps`, or `pid` itself.
int32_t appKeyIn(const std::vector<X11App>& apps, int32_t pid) {
    // A linear search is enough, and a pid no app holds is its own key. With an app keyed 100
    // whose processes are 100 and 130, pid 130 gives 100 and pid 999 gives 999.
    for (const auto& a : apps)
        if (std::find(a.processes.begin(), a.processes.end(), pid) != a.processes.end()) return a.pid;
    return pid;
}

// The pid that owns the active window, or 0 when that window is not among `clients`. This is a
// process, not an app: announce() still maps it to its app's key before comparing.
int32_t activePid(uint32_t activeWindow, const X11Clients::Map& clients) {
    auto it = clients.find(activeWindow);
    return it == clients.end() ? 0 : it->second.pid;
}

} // namespace

// Makes the parts in order of need: the connection before those that hold a reference to it, the
// screens before the panels, the panels before the pointers, the workspace before the time events
// that post to its center. Every part up to the entry scan is made even when no display opens, so
// the accessors have something to return. Failure is not thrown: `why_` gets the reason and
// `usable_` stays unset, which turns start() into a no-op.
X11Desktop::X11Desktop(RunLoop& loop, const std::string& display)
    : loop_(loop), center_(&loop), distributed_(&loop) {
    ownPID_ = static_cast<int32_t>(::getpid());
    X11IconTheme::install();
    conn_ = std::make_unique<Connection>(loop, display);
    intake_ = std::make_unique<X11EventIntake>(*conn_);
    clients_ = std::make_unique<X11Clients>(*conn_, display, ownPID_);
    root_ = std::make_unique<X11RootState>(*conn_);
    acts_ = std::make_unique<X11WorkspaceActs>(*conn_, loop);
    screens_ = std::make_unique<ScreensView>(*this);
    windowServer_ = std::make_unique<WindowServerView>(*this);
    workspace_ = std::make_unique<WorkspaceView>(*this);
    accessibility_ = std::make_unique<AccessibilityView>(*this);
    exits_ = std::make_unique<PosixProcessExitWatcher>(loop);
    appExits_ = std::make_unique<AppExitView>(*this);
    bundles_ = std::make_unique<X11AppBundles>(*this);
    hotKeys_ = std::make_unique<X11HotKeys>(*this);
    recents_ = std::make_unique<XbelRecentDocuments>(loop);
    panels_ = std::make_unique<QtPanelHost>(*screens_);
    qtPointer_ = std::make_unique<QtPointer>(*panels_);
    pointer_ = std::make_unique<X11Pointer>(*this, *qtPointer_);
    capture_ = std::make_unique<X11ScreenCapture>(*this);
    files_ = std::make_unique<X11FileSystem>();
    folders_ = std::make_unique<Posix::InotifyFolderWatcher>();
    trash_ = std::make_unique<Posix::PosixTrashEmptier>();
    tools_ = std::make_unique<Posix::PosixToolRunner>();
    services_ = std::make_unique<QtWorkspaceServices>();
    badges_ = std::make_unique<X11Badges>(*this);
    timeEvents_ = std::make_unique<X11TimeEvents>(center_, workspace_->notificationCenter());
    loginItems_ =
        std::make_unique<Posix::XdgAutostartLoginItems>(Posix::XdgAutostartLoginItems::defaultConfigHome(),
                                                        Posix::XdgAutostartLoginItems::runningExecutable());
    // Scanned before the display is looked at, so entries() and words() have their data even when
    // the constructor returns early below.
    processApps_.setEntries(
        DesktopEntries::scan(DesktopEntries::applicationFolders(), DesktopEntries::userLocale()));
    if (!conn_->isOpen()) {
        why_ = "no X display could be opened";
        return;
    }
    // The two handlers split the work: handleEvent() mostly notes what an event touched, and
    // applyPending() reads and announces it once per batch.
    conn_->onEvent = [this](const xcb_generic_event_t& e) { handleEvent(&e); };
    conn_->onBatchEnd = [this] { applyPending(); };
    // Before start() this only fills the root part of the model: no window is read and the
    // returned list is empty. It has to come before the compliance test, which relies on what it
    // read.
    readRoot();
    if (!root_->model().wmCompliant) {
        why_ = "no EWMH window manager lists the client stacking, the active window and the hidden state";
        return;
    }
    usable_ = true;
    // Our panels are Qt's windows: on this server only when Qt draws on X too.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) placePanelsOnThisServer();
}

// Joins the Qt panel host to this server. The host calls panelWindows_ through the hooks and asks
// look_ for the backdrop, while look_ tells the host when compositing or the backdrop changes.
// Without it panelWindows_ and look_ stay null, so other methods test look_ before using it.
void X11Desktop::placePanelsOnThisServer() {
    // Stays null when Qt offers no X11 interface, and is passed on as such.
    xcb_connection_t* qtConnection = nullptr;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        qtConnection = x11->connection();
    panelWindows_ = std::make_unique<X11PanelWindows>(
        *conn_,
        [this] {
            // Of 3 desktops, numbered 0 to 2, a reported 4 becomes 2. The inner max keeps the
            // upper bound from dropping below 0, because std::clamp is undefined when its bounds
            // cross.
            std::lock_guard lock(mutex_);
            // As the desktops are listed: while the window manager takes desktops away it may
            // still name one past the last, which is where it is about to put everything.
            return std::clamp<int64_t>(root_->model().currentDesktop, 0,
                                       std::max<int64_t>(0, root_->model().desktopCount - 1));
        },
        qtConnection);
    QtPanelHost::NativeHooks hooks;
    // The hooks keep plain pointers to panelWindows_, as the backdrop function does to look_, so
    // panels_ has to be destroyed before either. The host passes window ids as 64 bits; X ids have
    // 32, hence the casts.
    X11PanelWindows* windows = panelWindows_.get();
    hooks.ordering = [windows](uint64_t w, const PanelStyle& style, bool mapped) {
        windows->ordering(static_cast<uint32_t>(w), style, mapped);
    };
    hooks.isOnActiveDesktop = [windows](uint64_t w, const PanelStyle& style) {
        return windows->isOnActiveDesktop(static_cast<uint32_t>(w), style);
    };
    hooks.destroyed = [windows](uint64_t w) { windows->forget(static_cast<uint32_t>(w)); };
    hooks.ignoresMouse = [windows](uint64_t w, bool ignores) {
        windows->setIgnoresPointer(static_cast<uint32_t>(w), ignores);
    };
    panels_->setNativeHooks(std::move(hooks));
    look_ = std::make_unique<X11DesktopLook>(*conn_);
    QtPanelHost* host = panels_.get();
    X11DesktopLook* look = look_.get();
    look_->onCompositingChanged = [host](bool on) { host->setCompositing(on); };
    look_->onBackdropChanged = [host] { host->backdropChanged(); };
    host->setBackdrop([look](const QRect& r) { return look->backdrop(r); });
}

// Takes users down before what they use: pointer_ refers to qtPointer_, which refers to panels_,
// whose hooks point into look_ and panelWindows_. The connection goes after them, as several of
// these parts were built on it. Keep this order when adding a part.
X11Desktop::~X11Desktop() {
    stop();
    life_.end();
    badges_.reset();
    timeEvents_.reset();
    hotKeys_.reset();
    capture_.reset();
    pointer_.reset();
    qtPointer_.reset();
    panels_.reset();
    look_.reset();
    panelWindows_.reset();
    conn_.reset();
}

// Tells only that the connection is open. With a server but no suitable window manager this is
// true while start() still does nothing.
bool X11Desktop::hasServer() const {
    return conn_ && conn_->isOpen();
}

bool X11Desktop::probe(const std::string& display, std::string* why) {
    return Connection::answers(display, why);
}

// Asks for events first and reads the full state afterwards. The order of the reads matters too:
// the clients come with the root, the outside struts need the clients' ids, and the visible frames
// need monitors and struts. A second call, or a call on an unusable desktop, returns at once.
void X11Desktop::start() {
    if (started_ || !usable_) return;
    // Has to be set before readRoot() below, which otherwise returns before it reads a single
    // window.
    started_ = true;
    intake_->listen();
    if (look_) look_->start();
    timeEvents_->start();
    hotKeys_->start();
    capture_->start();
    // Everything read before the events were asked for is read again, so nothing falls between.
    readGeometry(readRoot());
    readMonitors();
    readOutsideStruts();
    {
        std::lock_guard lock(mutex_);
        // Regrouping is forced here because there is no earlier grouping to build on. announce()
        // is not called, so apps already running at the start bring no launch notifications.
        recomputeApps(true);
        refreshVisibleFrames();
        listing_.revisedShared();
    }
    // The first picture is the starting state, not a change.
    if (const auto error = loginItems_->followThisProgram())
        qCWarning(lcX11Desktop).noquote()
            << "The autostart entry could not be pointed at this program:" << error->c_str();
}

// Clearing `started_` is what freezes the model: events may still arrive, but applyPending()
// returns at once. Does nothing when not started, so the destructor can call it regardless.
void X11Desktop::stop() {
    if (!started_) return;
    started_ = false;
    if (hotKeys_) hotKeys_->stop();
    if (timeEvents_) timeEvents_->stop();
}

Screens& X11Desktop::screens() {
    return *screens_;
}
WindowServer& X11Desktop::windowServer() {
    return *windowServer_;
}
Workspace& X11Desktop::workspace() {
    return *workspace_;
}
Accessibility& X11Desktop::accessibility() {
    return *accessibility_;
}
// Hands out the view made over this desktop, not `exits_`, the plain process watcher it was made
// after.
ProcessExitWatcher& X11Desktop::processExitWatcher() {
    return *appExits_;
}
AppBundles& X11Desktop::appBundles() {
    return *bundles_;
}
HotKeys& X11Desktop::hotKeys() {
    return *hotKeys_;
}
RecentDocuments& X11Desktop::recentDocuments() {
    return *recents_;
}
PanelHost& X11Desktop::panelHost() {
    return *panels_;
}
Pointer& X11Desktop::pointer() {
    return *pointer_;
}
ScreenCapture& X11Desktop::screenCapture() {
    return *capture_;
}
FileSystem& X11Desktop::fileSystem() {
    return *files_;
}
FolderWatcher& X11Desktop::folderWatcher() {
    return *folders_;
}
TrashEmptier& X11Desktop::trashEmptier() {
    return *trash_;
}
LoginItems& X11Desktop::loginItems() {
    return *loginItems_;
}
BadgeSource* X11Desktop::badgeSource() {
    return badges_.get();
}
ToolRunner& X11Desktop::toolRunner() {
    return *tools_;
}

// Built at the first call and kept, so a later rescanEntries() does not change the words. Without
// a default application for folders the file manager's name is left as `Names` starts it.
const DesktopWords& X11Desktop::words() const {
    if (!words_) {
        DesktopWords::Names names;
        if (auto manager = MimeApps::defaultApplication("inode/directory", entries()))
            names.fileManager = manager->shortName(); // "Show in PCManFM", not "Show in File Manager PCManFM"
        names.system = Posix::OsRelease::systemName();
        words_ = DesktopWords::freedesktop(std::move(names));
    }
    return *words_;
}

// Scans the entry folders anew rather than using the entries kept in processApps_; a caller that
// already has a list can use the other overload.
SystemLocations X11Desktop::locations() {
    return locations(
        DesktopEntries::scan(DesktopEntries::applicationFolders(), DesktopEntries::userLocale()));
}

SystemLocations X11Desktop::locations(const std::vector<DesktopEntry>& entries) {
    return X11Locations::table(entries);
}

X11State X11Desktop::state() const {
    std::lock_guard lock(mutex_);
    return copyOfModel();
}

// Takes no lock itself, so the caller must hold `mutex_`, as state() does. The cast assigns only
// the root part of the state; the clients live in clients_ and are added separately.
X11State X11Desktop::copyOfModel() const {
    X11State s;
    static_cast<X11Root&>(s) = root_->model();
    s.clients = clients_->all();
    return s;
}

// Returned by value, like entries() below, so the list stays valid once the lock is released and
// the model moves on.
std::vector<X11App> X11Desktop::apps() const {
    std::lock_guard lock(mutex_);
    return processApps_.apps();
}

std::vector<DesktopEntry> X11Desktop::entries() const {
    std::lock_guard lock(mutex_);
    return processApps_.entries();
}

// The scan reads the disk before the lock is taken, so other threads wait only while the finished
// list is put in place.
void X11Desktop::rescanEntries() {
    auto found = DesktopEntries::scan(DesktopEntries::applicationFolders(), DesktopEntries::userLocale());
    std::lock_guard lock(mutex_);
    processApps_.setEntries(std::move(found));
}

// ---- Reading the server -----------------------------------------------------------------------

std::pair<std::vector<uint32_t>, std::vector<uint32_t>>
X11Desktop::listingChanges(const std::vector<uint32_t>& was, const std::vector<uint32_t>& now) {
    auto changes = ListingChanges::between(was, now);
    return {std::move(changes.gone), std::move(changes.came)};
}

// Reads the root parts named by the bits of `parts` and brings clients_ and listing_ in line with
// the new stacking. The server is asked without the lock and the answer applied under it. The
// result is the windows whose geometry the caller must read next: all of them when the change
// affects every window, otherwise just the new ones, and none before start().
std::vector<uint32_t> X11Desktop::readRoot(uint32_t parts) {
    X11RootState::Properties r = root_->ask(parts);
    // Each answered part is reported to the intake under its own bit, so index 3 becomes 1u << 3 =
    // 8. Parts that got no answer are skipped.
    for (int bit = 0; bit < 5; ++bit)
        if (r.answeredAt[bit]) intake_->rootRead(1u << bit, *r.answeredAt[bit]);
    if (r.parts & rootManager) intake_->watchManager(r.checkWindow);
    std::vector<uint32_t> fresh, placed;
    bool everyWindow = false;
    {
        std::lock_guard lock(mutex_);
        const X11RootState::Change change = root_->apply(std::move(r), started_);
        const std::vector<uint32_t>& ids = root_->model().stacking;
        if (started_ && change.stackingRead) {
            // Windows that left the stacking are forgotten at once. One that came is fresh only if
            // clients_ does not know it yet, so a known window is not read twice.
            const auto [gone, came] = listingChanges(change.stackingWas, ids);
            for (uint32_t id : gone)
                clients_->erase(id);
            for (uint32_t id : came)
                if (!clients_->has(id)) fresh.push_back(id);
            listing_.restack(change.stackingWas, ids);
        } else if (change.stackingRead) {
            listing_.forgetStacking();
        }
        // `ids` refers into the model and may be used only under the lock, which is why `placed`
        // takes a copy here.
        everyWindow = change.everyWindow;
        if (started_ && everyWindow) placed = ids;
    }
    if (!started_) return {};
    if (!fresh.empty()) {
        // Events first, then the read, so a change between the two is not lost.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (uint32_t id : fresh)
            xcb_change_window_attributes(conn_->raw(), id, XCB_CW_EVENT_MASK, &mask);
        readClients(fresh);
    }
    // The windows that stayed tell their own moves through their events.
    return everyWindow ? placed : fresh;
}

// Like the other readers, waits for the server without the lock and takes it only to store the
// result, so state() is not held up by a slow reply.
void X11Desktop::readMonitors() {
    X11RootState::Monitors monitors = root_->askMonitors();
    std::lock_guard lock(mutex_);
    root_->setMonitors(std::move(monitors));
}

// Needs the clients to be current, since their ids are handed to askOutside(). They are copied
// under the lock first, so the lock is free during the round trips. The windows heard about are
// then watched, and what they showed is stored.
void X11Desktop::readOutsideStruts() {
    root_->takeOutsideWanted();
    std::unordered_set<uint32_t> clients;
    {
        std::lock_guard lock(mutex_);
        clients.reserve(clients_->all().size());
        for (const auto& [id, client] : clients_->all())
            clients.insert(id);
    }
    X11RootState::Outside outside = root_->askOutside(clients);
    intake_->watchOutside(std::move(outside.heard));
    std::lock_guard lock(mutex_);
    root_->setOutside(std::move(outside.shown));
}

// Takes no lock: start() and applyPending() call it with `mutex_` held, after monitors, clients
// and outside struts have been read, since the frames are worked out from those.
void X11Desktop::refreshVisibleFrames() {
    root_->refreshVisibleFrames(clients_->struts());
}

// Windows are read without the lock and kept under it. The stacking is therefore taken from the
// model at the moment of keeping, not from before the read.
void X11Desktop::readClients(const std::vector<uint32_t>& ids) {
    auto read = clients_->read(ids);
    std::lock_guard lock(mutex_);
    clients_->keep(std::move(read), root_->model().stacking);
}

void X11Desktop::readGeometry(const std::vector<uint32_t>& ids) {
    const auto places = clients_->readPlaces(ids);
    std::lock_guard lock(mutex_);
    clients_->place(places);
}

// Offers the event to look_, then to the intake, and the first to take it ends the matter; only
// the rest reach the switch. The pointer is lent for the call.
void X11Desktop::handleEvent(const void* raw) {
    const auto* e = static_cast<const xcb_generic_event_t*>(raw);
    if (look_ && look_->handle(*e)) return;
    if (intake_->take(*e)) return;
    // The top bit marks events that another client sent, so it is masked off to get the type.
    // Errors have type 0 and end in the default case. The null tests below matter while the
    // destructor runs, as it drops these parts before the connection.
    switch (e->response_type & 0x7f) {
    case XCB_KEY_PRESS:
        if (hotKeys_) hotKeys_->keyPressed(raw);
        break;
    case XCB_GE_GENERIC:
        // Every extension's generic events share one type, so the extension's opcode has to match
        // too. An opcode of 0 means there is none to match.
        if (pointer_ && pointer_->opcode() &&
            reinterpret_cast<const xcb_ge_generic_event_t*>(e)->extension == pointer_->opcode())
            pointer_->rawEvent(raw);
        break;
    case XCB_MAPPING_NOTIFY:
        if (hotKeys_) hotKeys_->mappingChanged(raw);
        break;
    default:
        break;
    }
}

// Gives new revisions to the window-list entries that changed. Called with `mutex_` held, after
// the model has its new values, as `before` is compared with it.
void X11Desktop::reviseEntries(const X11State& before,
                               const std::unordered_map<uint32_t, std::optional<X11Client>>& changed) {
    std::vector<uint32_t> ids;
    ids.reserve(changed.size());
    for (const auto& [id, was] : changed)
        ids.push_back(id);
    // A change of manager, current desktop or monitors concerns every entry, not only those in
    // `ids`.
    const bool shared = before.wmCompliant != root_->model().wmCompliant ||
                        before.currentDesktop != root_->model().currentDesktop ||
                        before.monitors != root_->model().monitors;
    listing_.revise(ids, shared, [this](uint32_t id, uint64_t revision) {
        // `changed` also names windows that have gone; false tells the listing there is no entry
        // to stamp.
        if (!clients_->has(id)) return false;
        clients_->revise(id, revision);
        return true;
    });
}

// Turns one batch of events into model changes and notifications: remembers the old state, drains
// the intake, reads what it asks for, regroups the apps, then announces the difference. The lock
// is held only in short stretches between the server reads. The root is read first, because it
// decides which windows still exist for the later steps.
void X11Desktop::applyPending() {
    if (!started_) return;
    // Neither the windows nor the listing nor the apps are copied: the windows that change are kept as
    // they were when first touched, and the apps as they were if they change.
    X11State before;
    {
        std::lock_guard lock(mutex_);
        before.wmCompliant = root_->model().wmCompliant;
        before.wmName = root_->model().wmName;
        before.activeWindow = root_->model().activeWindow;
        before.currentDesktop = root_->model().currentDesktop;
        before.desktopCount = root_->model().desktopCount;
        before.monitors = root_->model().monitors;
        before.workarea = root_->model().workarea;
        before.visibleFrames = root_->model().visibleFrames;
        // Recording has to begin before the first read, since readRoot() may already erase or add
        // windows. `before` holds no clients, so this record is the only source of their earlier
        // state.
        clients_->beginBatch();
        processApps_.beginBatch();
    }
    X11Reads asked = intake_->drain();
    const uint32_t root = asked.root;
    std::vector<uint32_t> clients = std::move(asked.clients);
    std::vector<uint32_t> geometry = std::move(asked.geometry);
    // Only the windows that came, or whose events said they changed, are asked about.
    std::vector<uint32_t> placed;
    // Zero means no root property changed, which spares the round trip.
    if (root) placed = readRoot(root);
    if (asked.monitors) readMonitors();
    if (root_->takeOutsideWanted() || asked.outside) readOutsideStruts();
    {
        std::lock_guard lock(mutex_);
        // The events may name windows that the root read has just dropped; asking about those
        // would be wasted.
        std::erase_if(clients, [&](uint32_t id) { return !clients_->has(id); });
        // A property change can move a window to another desktop or hide it, which unmaps its frame
        // without telling the window: its place and viewability are read again with it.
        geometry.insert(geometry.end(), clients.begin(), clients.end());
        clients_->addFramed(geometry);
        std::erase_if(geometry, [&](uint32_t id) { return !clients_->has(id); });
    }
    if (!clients.empty()) readClients(clients);
    // Makes each window be asked about once. With geometry {7, 3, 7, 5} and placed {5, 9}, the 5
    // is removed first, sorting and unique leave {3, 7}, and the result is {3, 7, 5, 9}. The sort
    // is needed because std::unique removes only neighbouring duplicates.
    const std::unordered_set<uint32_t> seen(placed.begin(), placed.end());
    std::erase_if(geometry, [&](uint32_t id) { return seen.count(id) > 0; });
    std::sort(geometry.begin(), geometry.end());
    geometry.erase(std::unique(geometry.begin(), geometry.end()), geometry.end());
    geometry.insert(geometry.end(), placed.begin(), placed.end());
    if (!geometry.empty()) readGeometry(geometry);
    std::unordered_map<uint32_t, std::optional<X11Client>> changed;
    std::optional<std::vector<X11App>> appsBefore;
    std::vector<RunningApp> shownAgain;
    {
        std::lock_guard lock(mutex_);
        // The apps are regrouped before either batch ends, so that `appsBefore` is filled if this
        // regrouping changed them.
        recomputeApps();
        refreshVisibleFrames();
        changed = clients_->endBatch();
        appsBefore = processApps_.endBatch();
        reviseEntries(before, changed);
        shownAgain = appsShownAgain(changed);
        acts_->seenShown(root_->model().activeWindow);
    }
    // Called after the lock is released, as it takes the lock itself. Unhide notifications follow
    // last, so an observer hears of a launch or activation from the same batch first.
    announce(before, appsBefore ? &*appsBefore : nullptr, &changed);
    for (auto& app : shownAgain)
        notify(Workspace::didUnhideApplication, std::move(app));
}

// Finds hidden apps that have a window showing again and tells acts_ which changed windows are
// minimized or shown. Runs under the caller's lock, and the returned copies can be posted once it
// is released.
std::vector<RunningApp>
X11Desktop::appsShownAgain(const std::unordered_map<uint32_t, std::optional<X11Client>>& changed) {
    std::vector<RunningApp> shown;
    for (const auto& [id, was] : changed) {
        const X11Client* c = clients_->find(id);
        if (!c) continue;
        if (isMinimized(*c)) {
            acts_->seenMinimized(id);
            continue;
        }
        acts_->seenShown(id);
        // A window a hide has asked to minimize shows until the manager has done it.
        const int32_t key = processApps_.appKeyOf(c->pid);
        // An app counts as shown again only if it was hidden, this window is not one still on its
        // way to being minimized, and the window is listed as the app's own.
        if (key == 0 || !acts_->isHidden(key) || acts_->isBeingHidden(id) || !listsAsWindowOf(*c, key))
            continue;
        // Marked before runningApp() reads the hidden state, so the notification describes the app
        // as visible. A second window of the same app then fails the isHidden() test and does not
        // add it again.
        acts_->markShown(key);
        if (const X11App* a = processApps_.findApp(key)) shown.push_back(runningApp(*a));
    }
    return shown;
}

// ---- Apps -------------------------------------------------------------------------------------

bool X11Desktop::isAppWindow(const X11Client& c) const {
    return c.traits.appWindow;
}

// Regroups processes into apps and passes the outcome to regrouped(). Both callers hold `mutex_`,
// which the lambda relies on as it walks the stacking and returns pointers into clients_.
void X11Desktop::recomputeApps(bool regroup) {
    // The first app window of each process asked for, as the listing holds them, bottom first.
    const auto firstWindows = [this](const std::unordered_set<int32_t>& wanted) {
        std::vector<const X11Client*> first;
        std::unordered_set<int32_t> found;
        // Stops once every wanted process has a window. With windows of pids 10, 20, 10 and only
        // 10 wanted, the first window is taken and the other two are not looked at.
        for (size_t i = 0; i < root_->model().stacking.size() && found.size() < wanted.size(); ++i) {
            const X11Client* c = clients_->find(root_->model().stacking[i]);
            if (!c || !isAppWindow(*c) || !wanted.count(c->pid)) continue;
            if (found.insert(c->pid).second) first.push_back(c);
        }
        return first;
    };
    regrouped(
        processApps_.recompute(clients_->appWindows(), clients_->takeOwnersChanged(), firstWindows, regroup));
}

void X11Desktop::regrouped(const X11ProcessApps::Regrouped& r) {
    if (!r.changed) return;
    // Every window-list entry names its owner by app: when the apps change, every entry may.
    listing_.revisedShared();
    acts_->appsEnded(r.ended);
}

// Builds a self-contained description from the app and the current model; call it with `mutex_`
// held. Id, path and name are left unset when unknown rather than filled with empty strings.
RunningApp X11Desktop::runningApp(const X11App& app) const {
    RunningApp r;
    r.pid = app.pid;
    // Every app has an id; only an entry gives it a place to be started from.
    if (!app.id.empty()) r.bundleID = app.id;
    if (app.entry) r.bundlePath = app.entry->path;
    const std::string name = X11ProcessApps::appName(app);
    if (!name.empty()) r.name = name;
    r.launchDate = app.launchDate;
    r.activationPolicy = X11ProcessApps::policyOf(app, clients_->appWindows(), clients_->taskbarWindows());
    r.isHidden = acts_->isHidden(app.pid);
    // Activity is judged by app, not process: if the active window belongs to pid 130 and that is
    // a process of app 100, app 100 is the active one.
    const X11Client* active = clients_->find(root_->model().activeWindow);
    r.isActive = active && processApps_.appKeyOf(active->pid) == app.pid;
    return r;
}

// The workspace is the sender for every name, including the screen-parameter change. The app
// travels as a copy inside the std::any.
void X11Desktop::notify(const char* name, std::optional<RunningApp> app) {
    if (app)
        center_.post(name, workspace_.get(), std::any(*app));
    else
        center_.post(name, workspace_.get());
}

// Works out the notifications under the lock and posts them after releasing it, so observers can
// call methods that lock. A null `appsThen` means the apps did not change. With `changed`, windows
// are compared against that record and `before` needs no clients; without it, `before.clients`
// must be the full earlier map.
void X11Desktop::announce(const X11State& before, const std::vector<X11App>* appsThen,
                          const std::unordered_map<uint32_t, std::optional<X11Client>>* changed) {
    std::vector<std::pair<const char*, std::optional<RunningApp>>> posts;
    std::vector<PendingAX> ax;
    {
        std::lock_guard lock(mutex_);
        // With no earlier list given, the current one is compared with itself, so neither launches
        // nor terminations come out.
        const std::vector<X11App>& appsBefore = appsThen ? *appsThen : processApps_.apps();
        for (const auto& a : processApps_.apps())
            if (std::none_of(appsBefore.begin(), appsBefore.end(),
                             [&](const X11App& b) { return b.pid == a.pid; }))
                posts.emplace_back(Workspace::didLaunchApplication, runningApp(a));
        for (const auto& b : appsBefore)
            if (!processApps_.findApp(b.pid)) {
                // The app is no longer in the model, so its description is made from the old
                // record and the two flags are then set by hand.
                RunningApp gone = runningApp(b);
                gone.isTerminated = true;
                gone.isActive = false;
                posts.emplace_back(Workspace::didTerminateApplication, gone);
            }
        // Processes stand for their apps: a window of another process of the same app changes nothing.
        auto keyBefore = [&](int32_t pid) { return appKeyIn(appsBefore, pid); };
        auto keyNow = [&](int32_t pid) { return processApps_.keyOrProcess(pid); };
        int32_t wasPid = activePid(before.activeWindow, before.clients);
        // The value above came from `before.clients`, which is empty for a batch, so it is
        // replaced here. A record without an old client means the window did not exist before,
        // which counts as pid 0.
        if (changed) {
            // The window that was active is as it was unless it changed since.
            const auto old = changed->find(before.activeWindow);
            if (old != changed->end())
                wasPid = old->second ? old->second->pid : 0;
            else if (const X11Client* c = clients_->find(before.activeWindow))
                wasPid = c->pid;
            else
                wasPid = 0;
        }
        // The old pid is looked up in the old apps and the new one in the current apps. Moving
        // focus from a window of process 100 to one of process 130 in the same app gives 100 both
        // times, and nothing is posted.
        const int32_t was = keyBefore(wasPid),
                      now = keyNow(activePid(root_->model().activeWindow, clients_->all()));
        if (was != now) {
            // An app that was active and has ended is not found, so it gets its termination notice
            // but no deactivation.
            if (const X11App* a = processApps_.findApp(was))
                posts.emplace_back(Workspace::didDeactivateApplication, runningApp(*a));
            if (const X11App* a = processApps_.findApp(now))
                posts.emplace_back(Workspace::didActivateApplication, runningApp(*a));
        }
        if (before.currentDesktop != root_->model().currentDesktop ||
            before.desktopCount != root_->model().desktopCount)
            posts.emplace_back(Workspace::activeSpaceDidChange, std::nullopt);
        if (before.monitors != root_->model().monitors ||
            before.visibleFrames != root_->model().visibleFrames)
            posts.emplace_back(Screens::didChangeScreenParameters, std::nullopt);

        // Compares one window with its earlier self; a null `o` means it is new. One window can
        // give several notices: a frame going from x 0, width 800 to x 10, width 790 is both moved
        // and resized.
        const auto compare = [&](uint32_t id, const X11Client* o, const X11Client& c) {
            const int32_t pid = keyNow(c.pid);
            if (!o) {
                ax.push_back({pid, 0, id, AXName::windowCreated});
                return;
            }
            auto add = [&](const char* name) { ax.push_back({pid, id, id, name}); };
            if (o->frame().origin() != c.frame().origin()) add(AXName::moved);
            if (o->frame().size() != c.frame().size()) add(AXName::resized);
            if (o->title != c.title) add(AXName::titleChanged);
            if (isMinimized(*o) != isMinimized(c))
                add(isMinimized(c) ? AXName::windowMiniaturized : AXName::windowDeminiaturized);
        };
        if (changed) {
            // A window that came and went within the batch has no old record and no current
            // client, so neither loop mentions it. Destroyed windows use the old app key, because
            // their app may have ended with them.
            for (const auto& [id, o] : *changed)
                if (const X11Client* c = clients_->find(id)) compare(id, o ? &*o : nullptr, *c);
            for (const auto& [id, o] : *changed)
                if (o && !clients_->has(id))
                    ax.push_back({keyBefore(o->pid), id, id, AXName::elementDestroyed});
        } else {
            // Without a record every window is compared with the earlier full map, once forwards
            // for new and changed ones and once backwards for those that are gone.
            for (const auto& [id, c] : clients_->all()) {
                const auto old = before.clients.find(id);
                compare(id, old == before.clients.end() ? nullptr : &old->second, c);
            }
            for (const auto& [id, o] : before.clients)
                if (!clients_->has(id)) ax.push_back({keyBefore(o.pid), id, id, AXName::elementDestroyed});
        }
    }
    // The lock is free from here on. Workspace notices go out before the accessibility ones, so a
    // launch is known before its first window is reported.
    for (auto& [name, app] : posts)
        notify(name, std::move(app));
    if (!ax.empty()) postAX(std::move(ax));
}

} // namespace Platform::X11
