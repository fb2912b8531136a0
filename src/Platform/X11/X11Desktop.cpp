// The X11 desktop: the connection, the model of windows, desktops and monitors, and its upkeep.
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11Properties.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QUuid>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <qguiapplication_platform.h>
#include <sstream>
#include <tuple>
#include <unistd.h>
#include <unordered_set>
#include <xcb/randr.h>
#include <xcb/res.h>

#include "Base/ListingChanges.h"
#include "Platform/Posix/InotifyFolderWatcher.h"
#include "Platform/Posix/OsRelease.h"
#include "Platform/Posix/PosixFileSystem.h"
#include "Platform/Posix/PosixProcessExitWatcher.h"
#include "Platform/Posix/PosixToolRunner.h"
#include "Platform/Posix/PosixTrashEmptier.h"
#include "Platform/Posix/UserDirs.h"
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
#include "Platform/X11/X11PanelWindows.h"
#include "Platform/X11/X11Pointer.h"
#include "Platform/X11/X11ScreenCapture.h"
#include "Platform/X11/X11TextProperty.h"
#include "Platform/X11/X11TimeEvents.h"
#include "Platform/X11/XbelRecentDocuments.h"

namespace Platform::X11 {

namespace {

Q_LOGGING_CATEGORY(lcX11Desktop, "tavrelin.x11.desktop")

bool containsAtom(const std::vector<uint32_t>& list, uint32_t atom) {
    return atom != 0 && std::find(list.begin(), list.end(), atom) != list.end();
}

/// The key of the app that `pid` was a process of among `apps`, or `pid` itself.
int32_t appKeyIn(const std::vector<X11App>& apps, int32_t pid) {
    for (const auto& a : apps)
        if (std::find(a.processes.begin(), a.processes.end(), pid) != a.processes.end()) return a.pid;
    return pid;
}

/// Whether the file manager opens "trash:///": its entry names the scheme, or the file system layer
/// of the common file managers (gvfs) has its Trash backend installed.
bool showsTrash(const DesktopEntry& manager) {
    const auto& types = manager.mimeTypes;
    if (std::find(types.begin(), types.end(), "x-scheme-handler/trash") != types.end()) return true;
    std::error_code ec;
    for (const auto& data : DesktopEntries::dataFolders())
        if (std::filesystem::is_regular_file(data + "/gvfs/mounts/trash.mount", ec)) return true;
    return false;
}

int32_t activePid(uint32_t activeWindow, const X11Clients::Map& clients) {
    auto it = clients.find(activeWindow);
    return it == clients.end() ? 0 : it->second.pid;
}

/// How deep below the root a manager's own panel is looked for: in a frame inside a frame at most.
constexpr int outsideStrutDepth = 3;

/// The root's own size: it follows the screen's changes, where the setup's stays as it was when
/// the connection was made.
Size x11ScreenSize(Connection& x) {
    if (auto g = x.reply<xcb_get_geometry_reply_t>(xcb_get_geometry(x.raw(), x.root())))
        return Size{double(g->width), double(g->height)};
    if (x.screen()) return Size{double(x.screen()->width_in_pixels), double(x.screen()->height_in_pixels)};
    return Size{};
}

/// The windows of the first `levels` levels below the root, each with its parent, not looking inside
/// the windows `known` names (clients, whose own windows keep no room): a manager may put a panel of
/// its own in a frame or two of its own.
std::vector<std::pair<uint32_t, uint32_t>>
x11WindowsNearRoot(Connection& x, const std::unordered_set<uint32_t>& known, int levels) {
    xcb_connection_t* c = x.raw();
    std::vector<std::pair<uint32_t, uint32_t>> windows;
    std::vector<uint32_t> level{x.root()};
    for (int depth = 0; depth < levels && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> asked;
        asked.reserve(level.size());
        for (uint32_t w : level)
            asked.push_back(xcb_query_tree(c, w));
        std::vector<uint32_t> next;
        for (size_t i = 0; i < asked.size(); ++i)
            if (auto r = x.reply<xcb_query_tree_reply_t>(asked[i])) {
                const xcb_window_t* children = xcb_query_tree_children(r.get());
                for (int k = 0; k < xcb_query_tree_children_length(r.get()); ++k) {
                    windows.emplace_back(children[k], level[i]);
                    if (!known.count(children[k])) next.push_back(children[k]);
                }
            }
        level = std::move(next);
    }
    return windows;
}

} // namespace

X11Desktop::X11Desktop(RunLoop& loop, const std::string& display)
    : loop_(loop), center_(&loop), distributed_(&loop) {
    ownPID_ = static_cast<int32_t>(::getpid());
    X11IconTheme::install();
    conn_ = std::make_unique<Connection>(loop, display);
    intake_ = std::make_unique<X11EventIntake>(*conn_);
    clients_ = std::make_unique<X11Clients>(*conn_, display, ownPID_);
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
    processApps_.setEntries(DesktopEntries::scan(DesktopEntries::applicationFolders()));
    if (!conn_->isOpen()) {
        why_ = "no X display could be opened";
        return;
    }
    conn_->onEvent = [this](const xcb_generic_event_t& e) { handleEvent(&e); };
    conn_->onBatchEnd = [this] { applyPending(); };
    readRoot();
    if (!state_.wmCompliant) {
        why_ = "no EWMH window manager lists the client stacking, the active window and the hidden state";
        return;
    }
    usable_ = true;
    // Our panels are Qt's windows: on this server only when Qt draws on X too.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        xcb_connection_t* qtConnection = nullptr;
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            qtConnection = x11->connection();
        panelWindows_ = std::make_unique<X11PanelWindows>(
            *conn_,
            [this] {
                std::lock_guard lock(mutex_);
                // As the desktops are listed: while the window manager takes desktops away it may
                // still name one past the last, which is where it is about to put everything.
                return std::clamp<int64_t>(state_.currentDesktop, 0,
                                           std::max<int64_t>(0, state_.desktopCount - 1));
            },
            qtConnection);
        QtPanelHost::NativeHooks hooks;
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
}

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

bool X11Desktop::hasServer() const {
    return conn_ && conn_->isOpen();
}

bool X11Desktop::probe(const std::string& display, std::string* why) {
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        if (why) *why = "no X display could be opened";
        return false;
    }
    xcb_disconnect(c);
    // A throwaway loop-free check through the full model would need a run loop; the desktop itself
    // repeats the check when built, so this only tells whether the server answers.
    return true;
}

void X11Desktop::start() {
    if (started_ || !usable_) return;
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
        recomputeApps(true);
        refreshVisibleFrames();
        listing_.revisedShared();
    }
    // The first picture is the starting state, not a change.
    if (const auto error = loginItems_->followThisProgram())
        qCWarning(lcX11Desktop).noquote()
            << "The autostart entry could not be pointed at this program:" << error->c_str();
}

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

SystemLocations X11Desktop::locations() {
    return locations(DesktopEntries::scan(DesktopEntries::applicationFolders()));
}

SystemLocations X11Desktop::locations(const std::vector<DesktopEntry>& entries) {
    SystemLocations t = SystemLocations::fromEnvironment();
    // The user's own folders as the desktop names them (in the user's language), the English names
    // where it names none.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const auto named = Posix::UserDirs::read(
        configHome && *configHome == '/' ? std::string(configHome) : t.homeFolder + "/.config", t.homeFolder);
    for (auto [key, folder] :
         {std::pair{"DOWNLOAD", &t.downloadsFolder}, std::pair{"DOCUMENTS", &t.documentsFolder},
          std::pair{"DESKTOP", &t.desktopFolder}})
        if (const auto it = named.find(key); it != named.end()) *folder = it->second;
    t.applicationFolders = DesktopEntries::applicationFolders();
    t.appBundleExtension = ".desktop";
    // The system's folder that holds the most installed entries (the user's own folder holds a few
    // of theirs, a Flatpak export its apps only).
    t.mainApplicationFolder = "/usr/share/applications";
    size_t most = 0;
    for (size_t i = 1; i < t.applicationFolders.size(); ++i) {
        const std::string prefix = t.applicationFolders[i] + "/";
        const auto n =
            static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const DesktopEntry& e) {
                return e.path.compare(0, prefix.size(), prefix) == 0;
            }));
        if (n > most) {
            most = n;
            t.mainApplicationFolder = t.applicationFolders[i];
        }
    }
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    t.userLibraryFolder = dataHome && *dataHome == '/' ? dataHome : t.homeFolder + "/.local/share";
    t.genericContentTypes = {"application/octet-stream", "text/plain", "inode/directory",
                             "application/x-desktop",    "all/all",    "all/allfiles"};
    // The file manager is whatever opens folders here.
    if (auto manager = MimeApps::defaultApplication("inode/directory", entries)) {
        t.fileManagerBundleID = manager->id;
        t.fileManagerApp = manager->path;
        // Its Trash, where a file can be put back, when it says it opens one or the desktop's file
        // system layer (gvfs) that the common file managers share serves one.
        if (showsTrash(*manager)) t.trashURL = "trash:///";
    } else {
        t.fileManagerBundleID.clear();
        t.fileManagerApp.clear();
    }
    // The sample bars show apps installed here, by name, so their icons are real ones.
    std::vector<const DesktopEntry*> shown;
    for (const auto& e : entries)
        if (!e.noDisplay && !e.hidden && !e.icon.empty() && !e.name.empty()) shown.push_back(&e);
    std::sort(shown.begin(), shown.end(), [](const DesktopEntry* a, const DesktopEntry* b) {
        return std::tie(a->name, a->id) < std::tie(b->name, b->id);
    });
    t.sampleApps.clear();
    if (shown.size() >= 8)
        for (std::size_t i = 0; i < 8; ++i)
            t.sampleApps.push_back({shown[i]->name, shown[i]->id, shown[i]->path});
    // The calendar and clock apps of the common desktops, by desktop-entry id.
    t.calendarApps = {"org.gnome.Calendar", "org.kde.korganizer", "org.kde.merkuro.calendar",
                      "org.kde.kalendar",   "org.xfce.orage",     "xfcalendar"};
    t.clockApps = {"org.gnome.clocks", "org.kde.kclock"};
    // These desktops have no app of the user's shortcuts, nor the other system apps the built-in
    // shortcuts open: the rows that need them are left out.
    t.shortcutsApp.clear();
    t.missionControlApp.clear();
    t.launchpadApp.clear();
    t.appsApp.clear();
    t.screenshotApp.clear();
    t.systemSettingsApp.clear();
    return t;
}

X11State X11Desktop::state() const {
    std::lock_guard lock(mutex_);
    X11State s = state_;
    s.clients = clients_->all();
    return s;
}

std::vector<X11App> X11Desktop::apps() const {
    std::lock_guard lock(mutex_);
    return processApps_.apps();
}

std::vector<DesktopEntry> X11Desktop::entries() const {
    std::lock_guard lock(mutex_);
    return processApps_.entries();
}

void X11Desktop::rescanEntries() {
    auto found = DesktopEntries::scan(DesktopEntries::applicationFolders());
    std::lock_guard lock(mutex_);
    processApps_.setEntries(std::move(found));
}

// ---- Reading the server -----------------------------------------------------------------------

std::pair<std::vector<uint32_t>, std::vector<uint32_t>>
X11Desktop::listingChanges(const std::vector<uint32_t>& was, const std::vector<uint32_t>& now) {
    auto changes = ListingChanges::between(was, now);
    return {std::move(changes.gone), std::move(changes.came)};
}

X11Desktop::RootProperties X11Desktop::askRoot(uint32_t parts) {
    Connection& x = *conn_;
    const xcb_window_t root = x.root();
    using Answer = std::optional<std::vector<uint32_t>>;
    const auto ask = [&](uint32_t part, Atom property,
                         uint32_t length) -> std::optional<xcb_get_property_cookie_t> {
        if (!(parts & part)) return std::nullopt;
        return x.askProperty(root, x.atom(property), length);
    };
    // The parts whose every read was answered, and the first request of each.
    uint32_t answered = parts;
    std::optional<uint32_t> firstRequest[5];
    const auto note = [&](uint32_t part, const std::optional<xcb_get_property_cookie_t>& cookie) {
        auto& first = firstRequest[std::countr_zero(part)];
        if (cookie && !first) first = cookie->sequence;
    };
    const auto answer = [&](uint32_t part, const std::optional<xcb_get_property_cookie_t>& cookie) -> Answer {
        if (!cookie) return std::nullopt;
        const auto reply = x.reply<xcb_get_property_reply_t>(*cookie);
        if (!reply) answered &= ~part;
        return Connection::cardinalsOf(reply.get());
    };
    auto checkCookie = ask(rootManager, Atom::netSupportingWMCheck, 1);
    auto supportedCookie = ask(rootManager, Atom::netSupported, 1u << 20);
    auto stackingCookie = ask(rootStacking, Atom::netClientListStacking, 1u << 20);
    auto activeCookie = ask(rootActive, Atom::netActiveWindow, 1);
    auto currentCookie = ask(rootDesktops, Atom::netCurrentDesktop, 1);
    auto countCookie = ask(rootDesktops, Atom::netNumberOfDesktops, 1);
    // Four numbers for each desktop believed in: a longer list is never read.
    auto workareaCookie = ask(rootWorkarea, Atom::netWorkarea, 4 * static_cast<uint32_t>(maxDesktops));
    note(rootManager, checkCookie);
    note(rootStacking, stackingCookie);
    note(rootActive, activeCookie);
    note(rootDesktops, currentCookie);
    note(rootWorkarea, workareaCookie);
    const auto check = answer(rootManager, checkCookie);
    const auto supported = answer(rootManager, supportedCookie);
    RootProperties r;
    r.stacking = answer(rootStacking, stackingCookie);
    r.active = answer(rootActive, activeCookie);
    r.current = answer(rootDesktops, currentCookie);
    r.count = answer(rootDesktops, countCookie);
    r.workarea = answer(rootWorkarea, workareaCookie);
    for (int bit = 0; bit < 5; ++bit)
        if ((answered & (1u << bit)) && firstRequest[bit]) intake_->rootRead(1u << bit, *firstRequest[bit]);
    if ((parts & rootManager) && check && !check->empty()) {
        // Told when the check window goes (its manager ended), before it is read, so no end falls
        // between the two.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x.raw(), check->front(), XCB_CW_EVENT_MASK, &mask);
        // The check window must name itself, or it is a stale one a crashed manager left.
        auto own = x.cardinals(check->front(), x.atom(Atom::netSupportingWMCheck));
        if (own && !own->empty() && own->front() == check->front()) {
            r.checkWindow = check->front();
            r.wmName = x.text(check->front(), x.atom(Atom::netWMName)).value_or("");
            r.compliant = supported && containsAtom(*supported, x.atom(Atom::netClientListStacking)) &&
                          containsAtom(*supported, x.atom(Atom::netActiveWindow)) &&
                          containsAtom(*supported, x.atom(Atom::netWMStateHidden));
        }
    }
    return r;
}

std::vector<uint32_t> X11Desktop::readRoot(uint32_t parts) {
    // Only the properties whose change was told are asked for: most changes touch one or two.
    if (parts & rootDesktops) parts |= rootWorkarea; // the work area is the current desktop's
    RootProperties r = askRoot(parts);
    std::vector<uint32_t> fresh, placed;
    bool everyWindow = false;
    {
        std::lock_guard lock(mutex_);
        const int64_t desktopBefore = state_.currentDesktop;
        const std::string managerBefore = state_.wmName;
        if (parts & rootManager) {
            state_.wmCompliant = r.compliant;
            state_.wmName = r.wmName;
            intake_->watchManager(r.checkWindow);
        }
        // The listing the model's windows were last brought in line with.
        std::vector<uint32_t> was;
        if (parts & rootStacking)
            was = std::exchange(state_.stacking, std::move(r.stacking).value_or(std::vector<uint32_t>{}));
        const std::vector<uint32_t>& ids = state_.stacking;
        if (parts & rootActive) state_.activeWindow = r.active && !r.active->empty() ? r.active->front() : 0;
        if (parts & rootDesktops) {
            state_.currentDesktop = r.current && !r.current->empty() ? r.current->front() : 0;
            state_.desktopCount =
                r.count && !r.count->empty() ? std::clamp<int64_t>(r.count->front(), 1, maxDesktops) : 1;
        }
        if (state_.currentDesktop != desktopBefore || ((parts & rootStacking) && was != ids))
            ++modelRevision_;
        if (parts & rootWorkarea) {
            const std::optional<Rect> areaBefore = state_.workarea;
            const auto& area = r.workarea;
            if (area && area->size() >= 4 * static_cast<size_t>(state_.currentDesktop + 1)) {
                const size_t i = static_cast<size_t>(state_.currentDesktop) * 4;
                state_.workarea = Rect{double((*area)[i]), double((*area)[i + 1]), double((*area)[i + 2]),
                                       double((*area)[i + 3])};
            } else {
                state_.workarea.reset();
            }
            // The manager tells of room kept or given back through the work area: the panels of its
            // own that keep it are looked for again.
            if (started_ && state_.workarea != areaBefore) outsideWalkDirty_ = true;
        }
        if (started_ && (parts & rootStacking)) {
            if (!listedYet_) was.clear();
            listedYet_ = true;
            const auto [gone, came] = listingChanges(was, ids);
            for (uint32_t id : gone)
                clients_->erase(id);
            for (uint32_t id : came)
                if (!clients_->has(id)) fresh.push_back(id);
            listing_.restack(was, state_.stacking);
        } else if (parts & rootStacking) {
            listing_.forgetStacking();
        }
        // Switching desktops maps and unmaps frames without telling the clients, and another manager
        // frames them anew: then every window's place and viewability is read again. A change of the
        // count alone moves no window the manager does not tell of (its desktop property changes).
        everyWindow = state_.currentDesktop != desktopBefore || state_.wmName != managerBefore;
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

void X11Desktop::readMonitors() {
    Connection& x = *conn_;
    xcb_connection_t* c = x.raw();
    std::vector<X11Monitor> monitors;
    auto r = x.reply<xcb_randr_get_monitors_reply_t>(xcb_randr_get_monitors(c, x.root(), 1));
    if (r) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* m = it.data;
            X11Monitor mon;
            mon.id = m->name;
            mon.name = x.atomName(m->name);
            mon.bounds = Rect{double(m->x), double(m->y), double(m->width), double(m->height)};
            mon.primary = m->primary;
            // The identity a display keeps across restarts: its EDID's maker, model and serial with
            // the connector, or its name where there is no EDID.
            std::string identity = "name:" + mon.name;
            const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(m);
            if (xcb_randr_monitor_info_outputs_length(m) > 0) {
                const xcb_randr_output_t out = outputs[0];
                auto info = x.reply<xcb_randr_get_output_info_reply_t>(
                    xcb_randr_get_output_info(c, out, XCB_CURRENT_TIME));
                std::string connector;
                if (info)
                    connector =
                        std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                    static_cast<size_t>(xcb_randr_get_output_info_name_length(info.get())));
                auto edid = x.reply<xcb_randr_get_output_property_reply_t>(
                    xcb_randr_get_output_property(c, out, x.atom(Atom::edid), XCB_ATOM_ANY, 0, 64, 0, 0));
                if (edid && xcb_randr_get_output_property_data_length(edid.get()) >= 18) {
                    const uint8_t* d = xcb_randr_get_output_property_data(edid.get());
                    char hex[32];
                    std::string ident;
                    for (int i = 8; i < 18; ++i) {
                        std::snprintf(hex, sizeof hex, "%02x", d[i]);
                        ident += hex;
                    }
                    identity = "edid:" + ident + "@" + connector;
                } else if (!connector.empty()) {
                    identity = "name:" + mon.name + "@" + connector;
                }
            }
            static const QUuid space("{5c0e8f1a-3f5b-4e55-9a51-7a2f0c3b8d11}");
            mon.uuid = QUuid::createUuidV5(space, QString::fromStdString(identity))
                           .toString(QUuid::WithoutBraces)
                           .toUpper()
                           .toStdString();
            monitors.push_back(std::move(mon));
        }
    }
    // A monitor that covers all the others (the server's automatic one) is no display of its own.
    if (monitors.size() > 1) {
        std::erase_if(monitors, [&](const X11Monitor& big) {
            for (const auto& m : monitors)
                if (&m != &big && big.bounds.intersected(m.bounds) != m.bounds) return false;
            return true;
        });
    }
    if (monitors.empty() && x.screen()) {
        X11Monitor whole;
        whole.id = 1;
        whole.name = "screen";
        whole.bounds = Rect{0, 0, double(x.screen()->width_in_pixels), double(x.screen()->height_in_pixels)};
        whole.primary = true;
        whole.uuid =
            QUuid::createUuidV5(QUuid("{5c0e8f1a-3f5b-4e55-9a51-7a2f0c3b8d11}"), QString("name:screen"))
                .toString(QUuid::WithoutBraces)
                .toUpper()
                .toStdString();
        monitors.push_back(whole);
    }
    std::stable_partition(monitors.begin(), monitors.end(), [](const X11Monitor& m) { return m.primary; });
    const Size screen = x11ScreenSize(x);
    std::lock_guard lock(mutex_);
    state_.monitors = std::move(monitors);
    state_.screenSize = screen;
    outsideWalkDirty_ = true;
}

void X11Desktop::readOutsideStruts() {
    Connection& x = *conn_;
    xcb_connection_t* c = x.raw();
    outsideWalkDirty_ = false;
    std::unordered_set<uint32_t> clients;
    {
        std::lock_guard lock(mutex_);
        clients.reserve(clients_->all().size());
        for (const auto& [id, client] : clients_->all())
            clients.insert(id);
    }
    const auto near = x11WindowsNearRoot(x, clients, outsideStrutDepth);
    std::unordered_map<uint32_t, uint32_t> parentOf;
    std::vector<uint32_t> windows;
    for (const auto& [w, parent] : near) {
        parentOf.emplace(w, parent);
        // The listed windows keep their room as clients.
        if (!clients.count(w)) windows.push_back(w);
    }
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    asked.reserve(windows.size());
    for (uint32_t w : windows)
        asked.emplace_back(x.askProperty(w, x.atom(Atom::netWMStrutPartial), 12),
                           x.askProperty(w, x.atom(Atom::netWMStrut), 4));
    std::vector<StrutWindow> keeping;
    for (size_t i = 0; i < windows.size(); ++i) {
        auto partial = x.reply<xcb_get_property_reply_t>(asked[i].first);
        auto plain = x.reply<xcb_get_property_reply_t>(asked[i].second);
        if (auto strut = StrutRules::read(Connection::cardinalsOf(partial.get()),
                                          Connection::cardinalsOf(plain.get())))
            keeping.push_back({windows[i], Rect{}, *strut});
    }
    // Where each stands, and whether it shows. Its changes, and those of the frames it sits in, are
    // heard from now on.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::set<uint32_t> heard;
    std::vector<std::tuple<xcb_get_geometry_cookie_t, xcb_translate_coordinates_cookie_t,
                           xcb_get_window_attributes_cookie_t>>
        placed;
    for (const auto& k : keeping) {
        for (uint32_t w = k.id; w != x.root() && heard.insert(w).second;) {
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
            const auto up = parentOf.find(w);
            if (up == parentOf.end()) break;
            w = up->second;
        }
        placed.emplace_back(xcb_get_geometry(c, k.id), xcb_translate_coordinates(c, k.id, x.root(), 0, 0),
                            xcb_get_window_attributes(c, k.id));
    }
    std::vector<StrutWindow> shown;
    for (size_t i = 0; i < keeping.size(); ++i) {
        auto geo = x.reply<xcb_get_geometry_reply_t>(std::get<0>(placed[i]));
        auto at = x.reply<xcb_translate_coordinates_reply_t>(std::get<1>(placed[i]));
        auto attributes = x.reply<xcb_get_window_attributes_reply_t>(std::get<2>(placed[i]));
        if (!geo || !at || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        keeping[i].frame =
            Rect{double(at->dst_x), double(at->dst_y), double(geo->width), double(geo->height)};
        shown.push_back(keeping[i]);
    }
    std::lock_guard lock(mutex_);
    intake_->watchOutside(std::move(heard));
    state_.outsideStruts = std::move(shown);
}

void X11Desktop::refreshVisibleFrames() {
    std::vector<StrutWindow> keeping = state_.outsideStruts;
    for (auto& client : clients_->struts())
        keeping.push_back(std::move(client));
    std::vector<Rect> frames;
    frames.reserve(state_.monitors.size());
    for (const auto& m : state_.monitors) {
        Rect visible = m.bounds;
        if (!keeping.empty()) {
            visible = StrutRules::visibleFrame(m.bounds, state_.screenSize, keeping);
        } else if (state_.workarea) {
            // No window says where the room is kept: the manager's one rectangle is all there is.
            const Rect v = m.bounds.intersected(*state_.workarea);
            if (!v.isEmpty()) visible = v;
        }
        frames.push_back(visible);
    }
    state_.visibleFrames = std::move(frames);
}

void X11Desktop::readClients(const std::vector<uint32_t>& ids) {
    auto read = clients_->read(ids);
    std::lock_guard lock(mutex_);
    clients_->keep(std::move(read), state_.stacking);
}

void X11Desktop::readGeometry(const std::vector<uint32_t>& ids) {
    const auto places = clients_->readPlaces(ids);
    std::lock_guard lock(mutex_);
    clients_->place(places);
}

void X11Desktop::handleEvent(const void* raw) {
    const auto* e = static_cast<const xcb_generic_event_t*>(raw);
    if (look_ && look_->handle(*e)) return;
    if (intake_->take(*e)) return;
    switch (e->response_type & 0x7f) {
    case XCB_KEY_PRESS:
        if (hotKeys_) hotKeys_->keyPressed(raw);
        break;
    case XCB_GE_GENERIC:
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

void X11Desktop::reviseEntries(const X11State& before,
                               const std::unordered_map<uint32_t, std::optional<X11Client>>& changed) {
    std::vector<uint32_t> ids;
    ids.reserve(changed.size());
    for (const auto& [id, was] : changed)
        ids.push_back(id);
    const bool shared = before.wmCompliant != state_.wmCompliant ||
                        before.currentDesktop != state_.currentDesktop || before.monitors != state_.monitors;
    listing_.revise(ids, shared, [this](uint32_t id, uint64_t revision) {
        if (!clients_->has(id)) return false;
        clients_->revise(id, revision);
        return true;
    });
}

void X11Desktop::applyPending() {
    if (!started_) return;
    // Neither the windows nor the listing nor the apps are copied: the windows that change are kept as
    // they were when first touched, and the apps as they were if they change.
    X11State before;
    {
        std::lock_guard lock(mutex_);
        before.wmCompliant = state_.wmCompliant;
        before.wmName = state_.wmName;
        before.activeWindow = state_.activeWindow;
        before.currentDesktop = state_.currentDesktop;
        before.desktopCount = state_.desktopCount;
        before.monitors = state_.monitors;
        before.workarea = state_.workarea;
        before.visibleFrames = state_.visibleFrames;
        clients_->beginBatch();
        processApps_.beginBatch();
    }
    X11Reads asked = intake_->drain();
    const uint32_t root = asked.root;
    std::vector<uint32_t> clients = std::move(asked.clients);
    std::vector<uint32_t> geometry = std::move(asked.geometry);
    // Only the windows that came, or whose events said they changed, are asked about.
    std::vector<uint32_t> placed;
    if (root) placed = readRoot(root);
    if (asked.monitors) readMonitors();
    if (asked.outside || outsideWalkDirty_) readOutsideStruts();
    {
        std::lock_guard lock(mutex_);
        std::erase_if(clients, [&](uint32_t id) { return !clients_->has(id); });
        // A property change can move a window to another desktop or hide it, which unmaps its frame
        // without telling the window: its place and viewability are read again with it.
        geometry.insert(geometry.end(), clients.begin(), clients.end());
        std::erase_if(geometry, [&](uint32_t id) { return !clients_->has(id); });
    }
    if (!clients.empty()) readClients(clients);
    const std::unordered_set<uint32_t> seen(placed.begin(), placed.end());
    std::erase_if(geometry, [&](uint32_t id) { return seen.count(id) > 0; });
    std::sort(geometry.begin(), geometry.end());
    geometry.erase(std::unique(geometry.begin(), geometry.end()), geometry.end());
    geometry.insert(geometry.end(), placed.begin(), placed.end());
    if (!geometry.empty()) readGeometry(geometry);
    std::unordered_map<uint32_t, std::optional<X11Client>> changed;
    std::optional<std::vector<X11App>> appsBefore;
    {
        std::lock_guard lock(mutex_);
        recomputeApps();
        refreshVisibleFrames();
        changed = clients_->endBatch();
        appsBefore = processApps_.endBatch();
        reviseEntries(before, changed);
    }
    announce(before, appsBefore ? &*appsBefore : nullptr, &changed);
}

// ---- Apps -------------------------------------------------------------------------------------

bool X11Desktop::isAppWindow(const X11Client& c) const {
    return c.traits.appWindow;
}

void X11Desktop::recomputeApps(bool regroup) {
    // The first app window of each process asked for, as the listing holds them, bottom first.
    const auto firstWindows = [this](const std::unordered_set<int32_t>& wanted) {
        std::vector<const X11Client*> first;
        std::unordered_set<int32_t> found;
        for (size_t i = 0; i < state_.stacking.size() && found.size() < wanted.size(); ++i) {
            const X11Client* c = clients_->find(state_.stacking[i]);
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
    const X11Client* active = clients_->find(state_.activeWindow);
    r.isActive = active && processApps_.appKeyOf(active->pid) == app.pid;
    return r;
}

void X11Desktop::notify(const char* name, std::optional<RunningApp> app) {
    if (app)
        center_.post(name, workspace_.get(), std::any(*app));
    else
        center_.post(name, workspace_.get());
}

void X11Desktop::announce(const X11State& before, const std::vector<X11App>* appsThen,
                          const std::unordered_map<uint32_t, std::optional<X11Client>>* changed) {
    std::vector<std::pair<const char*, std::optional<RunningApp>>> posts;
    std::vector<PendingAX> ax;
    {
        std::lock_guard lock(mutex_);
        const std::vector<X11App>& appsBefore = appsThen ? *appsThen : processApps_.apps();
        for (const auto& a : processApps_.apps())
            if (std::none_of(appsBefore.begin(), appsBefore.end(),
                             [&](const X11App& b) { return b.pid == a.pid; }))
                posts.emplace_back(Workspace::didLaunchApplication, runningApp(a));
        for (const auto& b : appsBefore)
            if (!processApps_.findApp(b.pid)) {
                RunningApp gone = runningApp(b);
                gone.isTerminated = true;
                gone.isActive = false;
                posts.emplace_back(Workspace::didTerminateApplication, gone);
            }
        // Processes stand for their apps: a window of another process of the same app changes nothing.
        auto keyBefore = [&](int32_t pid) { return appKeyIn(appsBefore, pid); };
        auto keyNow = [&](int32_t pid) {
            const int32_t key = processApps_.appKeyOf(pid);
            return key ? key : pid;
        };
        int32_t wasPid = activePid(before.activeWindow, before.clients);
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
        const int32_t was = keyBefore(wasPid), now = keyNow(activePid(state_.activeWindow, clients_->all()));
        if (was != now) {
            if (const X11App* a = processApps_.findApp(was))
                posts.emplace_back(Workspace::didDeactivateApplication, runningApp(*a));
            if (const X11App* a = processApps_.findApp(now))
                posts.emplace_back(Workspace::didActivateApplication, runningApp(*a));
        }
        if (before.currentDesktop != state_.currentDesktop || before.desktopCount != state_.desktopCount)
            posts.emplace_back(Workspace::activeSpaceDidChange, std::nullopt);
        if (before.monitors != state_.monitors || before.visibleFrames != state_.visibleFrames)
            posts.emplace_back(Screens::didChangeScreenParameters, std::nullopt);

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
            for (const auto& [id, o] : *changed)
                if (const X11Client* c = clients_->find(id)) compare(id, o ? &*o : nullptr, *c);
            for (const auto& [id, o] : *changed)
                if (o && !clients_->has(id))
                    ax.push_back({keyBefore(o->pid), id, id, AXName::elementDestroyed});
        } else {
            for (const auto& [id, c] : clients_->all()) {
                const auto old = before.clients.find(id);
                compare(id, old == before.clients.end() ? nullptr : &old->second, c);
            }
            for (const auto& [id, o] : before.clients)
                if (!clients_->has(id)) ax.push_back({keyBefore(o.pid), id, id, AXName::elementDestroyed});
        }
    }
    for (auto& [name, app] : posts)
        notify(name, std::move(app));
    if (!ax.empty()) postAX(std::move(ax));
}

} // namespace Platform::X11
