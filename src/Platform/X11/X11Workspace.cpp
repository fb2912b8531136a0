// The workspace of the X11 desktop: apps, their activation, hiding, quitting and launching.
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>

#include "Platform/Posix/PosixProcessExitWatcher.h"
#include "Platform/Qt/QtWorkspaceServices.h"
#include "Platform/Support/OwnAppIcon.h"
#include "Platform/SystemLocations.h"
#include "Platform/X11/AppLaunch.h"
#include "Platform/X11/MimeApps.h"
#include "Platform/X11/X11AppBundles.h"
#include "Platform/X11/X11BusActivation.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Facilities.h"

extern char** environ;

Q_LOGGING_CATEGORY(lcX11Workspace, "tavrelin.x11.workspace")

namespace Platform::X11 {

namespace {
constexpr uint32_t x11SourcePager = 2; // requests on behalf of a pager or taskbar, as the user's own
constexpr uint32_t x11IconicState = 3;

/// Sends `signal` through a pidfd, so a pid reused since cannot be hit; whether it was delivered.
bool signalProcess(int32_t pid, int signal) {
    if (pid <= 0) return false;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return false;
    const bool sent = ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
    ::close(fd);
    return sent;
}

} // namespace

// ---- Requests to the window manager ------------------------------------------------------------

void X11Desktop::activateWindow(uint32_t id) {
    conn_->sendRootMessage(id, conn_->atom(Atom::netActiveWindow), {x11SourcePager, XCB_CURRENT_TIME, 0});
}

void X11Desktop::minimizeWindow(uint32_t id) {
    conn_->sendRootMessage(id, conn_->atom(Atom::wmChangeState), {x11IconicState});
}

void X11Desktop::closeWindow(uint32_t id) {
    conn_->sendRootMessage(id, conn_->atom(Atom::netCloseWindow), {XCB_CURRENT_TIME, x11SourcePager});
}

void X11Desktop::restackAbove(uint32_t id) {
    conn_->sendRootMessage(id, conn_->atom(Atom::netRestackWindow),
                           {x11SourcePager, 0, XCB_STACK_MODE_ABOVE});
}

void X11Desktop::moveResizeWindow(uint32_t id, std::optional<Point> origin, std::optional<Size> size) {
    Rect client;
    uint32_t ext[4] = {0, 0, 0, 0};
    Rect o;
    {
        std::lock_guard lock(mutex_);
        auto it = state_.clients.find(id);
        if (it == state_.clients.end()) return;
        client = it->second.clientRect;
        std::copy(std::begin(it->second.extents), std::end(it->second.extents), ext);
        o = this->origin();
    }
    // Positions and sizes name the frame; the request names the client inside it (static gravity).
    uint32_t flags = 10 | (x11SourcePager << 12);
    int32_t x = 0, y = 0;
    uint32_t w = 0, h = 0;
    if (origin) {
        flags |= (1u << 8) | (1u << 9);
        x = static_cast<int32_t>(origin->x + o.x + ext[0]);
        y = static_cast<int32_t>(origin->y + o.y + ext[2]);
    }
    if (size) {
        flags |= (1u << 10) | (1u << 11);
        w = static_cast<uint32_t>(std::max(1.0, size->width - ext[0] - ext[1]));
        h = static_cast<uint32_t>(std::max(1.0, size->height - ext[2] - ext[3]));
    }
    conn_->sendRootMessage(id, conn_->atom(Atom::netMoveResizeWindow),
                           {flags, static_cast<uint32_t>(x), static_cast<uint32_t>(y), w, h});
}

std::vector<const X11Client*> X11Desktop::appWindows(int32_t pid) const {
    std::vector<const X11Client*> out;
    const int32_t key = processApps_.appKeyOf(pid);
    if (key == 0) return out;
    for (auto it = state_.stacking.rbegin(); it != state_.stacking.rend(); ++it) {
        auto found = state_.clients.find(*it);
        if (found == state_.clients.end()) continue;
        if (listsAsWindowOf(found->second, key)) out.push_back(&found->second);
    }
    return out;
}

bool X11Desktop::listsAsWindowOf(const X11Client& c, int32_t key) const {
    if (processApps_.appKeyOf(c.pid) != key || !isAppWindow(c)) return false;
    const bool here = c.desktop < 0 || c.desktop == state_.currentDesktop;
    return here || isMinimized(c);
}

bool X11Desktop::hideApp(int32_t pid) {
    std::vector<uint32_t> toMinimize;
    std::optional<RunningApp> app;
    {
        std::lock_guard lock(mutex_);
        const X11App* a = processApps_.findApp(pid);
        if (!a) return false;
        const int32_t key = a->pid;
        if (hiddenApps_.count(key)) return true;
        // Hiding is minimizing the windows that show, of every process, and remembering exactly those.
        for (const X11Client* c : appWindows(key))
            if (!isMinimized(*c)) toMinimize.push_back(c->id);
        hiddenApps_.insert(key);
        hiddenWindows_[key] = toMinimize;
        app = runningApp(*a);
    }
    for (uint32_t id : toMinimize)
        minimizeWindow(id);
    notify(Workspace::didHideApplication, app);
    return true;
}

bool X11Desktop::unhideApp(int32_t pid) {
    std::vector<uint32_t> toRestore;
    std::optional<RunningApp> app;
    {
        std::lock_guard lock(mutex_);
        const X11App* a = processApps_.findApp(pid);
        if (!a) return false;
        const int32_t key = a->pid;
        if (!hiddenApps_.count(key)) return true;
        hiddenApps_.erase(key);
        toRestore = hiddenWindows_[key];
        hiddenWindows_.erase(key);
        std::erase_if(toRestore, [&](uint32_t id) { return !state_.clients.count(id); });
        app = runningApp(*a);
    }
    // Back to front, so the window that was in front ends in front again.
    for (auto it = toRestore.rbegin(); it != toRestore.rend(); ++it)
        activateWindow(*it);
    notify(Workspace::didUnhideApplication, app);
    return true;
}

// ---- The workspace ----------------------------------------------------------------------------

std::vector<RunningApp> X11Desktop::WorkspaceView::runningApplications() const {
    std::lock_guard lock(desk_.mutex_);
    std::vector<RunningApp> out;
    for (const auto& a : desk_.processApps_.apps())
        out.push_back(desk_.runningApp(a));
    return out;
}

std::optional<RunningApp> X11Desktop::WorkspaceView::runningApplication(int32_t pid) const {
    std::lock_guard lock(desk_.mutex_);
    if (const X11App* a = desk_.processApps_.findApp(pid)) return desk_.runningApp(*a);
    return std::nullopt;
}

std::optional<RunningApp> X11Desktop::WorkspaceView::frontmostApplication() const {
    std::lock_guard lock(desk_.mutex_);
    auto it = desk_.state_.clients.find(desk_.state_.activeWindow);
    if (it == desk_.state_.clients.end()) return std::nullopt;
    if (const X11App* a = desk_.processApps_.findApp(it->second.pid)) return desk_.runningApp(*a);
    return std::nullopt;
}

bool X11Desktop::WorkspaceView::activate(int32_t pid, uint32_t options) {
    std::vector<uint32_t> order;
    bool hidden = false;
    {
        std::lock_guard lock(desk_.mutex_);
        const X11App* app = desk_.processApps_.findApp(pid);
        if (!app) return false;
        const int32_t key = app->pid;
        hidden = desk_.hiddenApps_.count(key) > 0;
        std::vector<uint32_t> shown, minimized;
        for (const X11Client* c : desk_.appWindows(pid))
            (desk_.isMinimized(*c) ? minimized : shown).push_back(c->id);
        if (!shown.empty()) {
            order = (options & ActivateOption::allWindows) ? shown : std::vector<uint32_t>{shown.front()};
        } else if (!minimized.empty()) {
            order = {minimized.front()};
        } else {
            // Only on other desktops: the manager switches to the window's desktop.
            for (auto it = desk_.state_.stacking.rbegin(); it != desk_.state_.stacking.rend(); ++it) {
                auto f = desk_.state_.clients.find(*it);
                if (f != desk_.state_.clients.end() && desk_.processApps_.appKeyOf(f->second.pid) == key &&
                    desk_.isAppWindow(f->second)) {
                    order = {*it};
                    break;
                }
            }
        }
    }
    if (hidden) desk_.unhideApp(pid);
    if (order.empty()) return false;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        desk_.activateWindow(*it);
    return true;
}

bool X11Desktop::WorkspaceView::terminate(int32_t pid) {
    std::vector<uint32_t> windows;
    std::vector<int32_t> windowless;
    {
        std::lock_guard lock(desk_.mutex_);
        const X11App* app = desk_.processApps_.findApp(pid);
        if (!app) return false;
        const int32_t key = app->pid;
        std::unordered_set<int32_t> withWindows;
        for (const auto& [id, c] : desk_.state_.clients)
            if (desk_.processApps_.appKeyOf(c.pid) == key && desk_.isAppWindow(c)) {
                windows.push_back(id);
                withWindows.insert(c.pid);
            }
        for (int32_t p : app->processes)
            if (!withWindows.count(p)) windowless.push_back(p);
    }
    // Closing its windows is how an app is asked to quit here; it may ask the user first. A process
    // of it with no window yet (one just started) is asked as a process is.
    for (uint32_t id : windows)
        desk_.closeWindow(id);
    for (int32_t p : windowless)
        signalProcess(p, SIGTERM);
    return true;
}

bool X11Desktop::WorkspaceView::forceTerminate(int32_t pid) {
    std::vector<int32_t> processes;
    {
        std::lock_guard lock(desk_.mutex_);
        const X11App* app = desk_.processApps_.findApp(pid);
        if (!app) return false;
        processes = app->processes;
    }
    bool any = false;
    for (int32_t p : processes)
        any = signalProcess(p, SIGKILL) || any;
    return any;
}

std::shared_ptr<ProcessExitHandle> X11Desktop::AppExitView::watch(int32_t pid, std::function<void()> onExit) {
    {
        std::lock_guard lock(desk_.mutex_);
        if (pid >= X11App::firstKey) {
            if (desk_.processApps_.appKeyOf(pid) != pid) return nullptr; // an app that has ended
            auto handle = std::make_shared<AppExitHandle>(std::move(onExit));
            std::erase_if(desk_.appExitWatches_, [](const auto& w) { return w.second.expired(); });
            desk_.appExitWatches_.emplace_back(pid, handle);
            return handle;
        }
    }
    return desk_.exits_->watch(pid, std::move(onExit));
}

void X11Desktop::appsEnded(const std::vector<int32_t>& keys) {
    for (const int32_t key : keys)
        for (const auto& [watched, weak] : appExitWatches_)
            if (watched == key)
                loop_.post([alive = life_.weak(), weak = weak] {
                    if (!alive.get()) return;
                    if (auto handle = weak.lock()) handle->fire();
                });
    std::erase_if(appExitWatches_, [&](const auto& w) {
        return w.second.expired() || std::find(keys.begin(), keys.end(), w.first) != keys.end();
    });
}

std::optional<int32_t> X11Desktop::WorkspaceView::spawn(const DesktopEntry& entry,
                                                        const std::vector<std::string>& targets,
                                                        std::string* error) {
    const auto argv = DesktopEntries::execArguments(entry, targets);
    if (!argv) {
        *error = "The application \"" + entry.name + "\" has no command that can be started.";
        return std::nullopt;
    }
    std::vector<char*> args;
    for (const auto& a : *argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Where and with what a desktop's launcher starts it: the entry's folder or the home folder, and
    // none of the variables that were set for Tavrelin alone.
    const std::string folder = AppLaunch::workingFolder(entry, SystemLocations::fromEnvironment().homeFolder);
    std::vector<std::string> environment = AppLaunch::environment(environ, folder);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session, so a signal to our group does not reach it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *error = "The application \"" + entry.name + "\" could not be started: " + std::strerror(rc) + ".";
        return std::nullopt;
    }
    desk_.launched(pid, entry);
    return pid;
}

void X11Desktop::WorkspaceView::startOverBus(
    const DesktopEntry& entry, const std::vector<std::string>& uris, const std::vector<std::string>& targets,
    std::function<void(std::optional<int32_t>, const std::string&)> done) {
    auto finish = [this, entry, targets, done = std::move(done)](std::optional<int32_t> pid,
                                                                 const std::string& busError) {
        if (pid) {
            done(pid, std::string());
            return;
        }
        // Not on the bus: the entry's own command line.
        qCInfo(lcX11Workspace).noquote()
            << "Starting" << QString::fromStdString(entry.id) << "over the session bus failed ("
            << QString::fromStdString(busError) << ") - running its command instead";
        std::string error;
        const auto started = spawn(entry, targets, &error);
        done(started, error);
    };
    BusActivation::activate(entry, uris,
                            [&loop = desk_.loop_, alive = desk_.life_.weak(), finish = std::move(finish)](
                                std::optional<int32_t> pid, const std::string& busError) {
                                // A later turn even when the answer is known at once: the caller is
                                // never called back from inside its own call.
                                loop.post([alive, finish, pid, busError] {
                                    if (alive.get()) finish(pid, busError);
                                });
                            });
}

void X11Desktop::launched(int32_t pid, const DesktopEntry& entry) {
    std::optional<RunningApp> app;
    {
        std::lock_guard lock(mutex_);
        std::vector<int32_t> keysBefore;
        for (const auto& running : processApps_.apps())
            keysBefore.push_back(running.pid);
        regrouped(processApps_.launched(pid, entry));
        // A new process of an app that runs already adds to it: no app was launched.
        if (const X11App* joined = processApps_.findApp(pid);
            joined && std::find(keysBefore.begin(), keysBefore.end(), joined->pid) == keysBefore.end())
            app = runningApp(*joined);
    }
    // Our child: reaped when it exits, and dropped from the apps unless windows of it remain.
    auto handle = exits_->watch(pid, [alive = life_.weak(), pid] {
        int status = 0;
        ::waitpid(pid, &status, WNOHANG);
        auto* desk = alive.get();
        if (!desk) return;
        X11State before;
        std::vector<X11App> appsBefore;
        {
            std::lock_guard lock(desk->mutex_);
            before = desk->state_;
            appsBefore = desk->processApps_.apps();
            desk->launchedExits_.erase(pid);
            desk->processApps_.launchedEnded(pid);
            desk->recomputeApps(true);
        }
        desk->announce(before, &appsBefore);
    });
    {
        std::lock_guard lock(mutex_);
        launchedExits_[pid] = handle;
    }
    if (app) notify(Workspace::didLaunchApplication, app);
}

void X11Desktop::WorkspaceView::launchApplication(const std::string& appPath, LaunchCompletion completion) {
    std::optional<int32_t> pid;
    std::string error;
    std::optional<DesktopEntry> entry;
    {
        std::lock_guard lock(desk_.mutex_);
        for (const auto& a : desk_.processApps_.apps())
            if (a.entry && a.entry->path == appPath) pid = a.pid;
        for (const auto& e : desk_.processApps_.entries())
            if (e.path == appPath) entry = e;
    }
    if (pid) {
        activate(*pid, ActivateOption::none);
    } else {
        if (!entry) entry = X11AppBundles::readEntry(appPath);
        if (!entry) {
            error = "The application \"" + appPath + "\" could not be found.";
        } else if (entry->dbusActivatable) {
            startOverBus(*entry, {}, {},
                         [completion](std::optional<int32_t> started, const std::string& why) {
                             if (completion) completion(started, why);
                         });
            return;
        } else {
            pid = spawn(*entry, {}, &error);
        }
    }
    if (!completion) return;
    desk_.loop_.post([alive = desk_.life_.weak(), completion, pid, error] {
        if (alive.get()) completion(pid, error);
    });
}

void X11Desktop::WorkspaceView::open(const std::vector<std::string>& urls,
                                     const std::optional<std::string>& appPath, OpenCompletion completion) {
    bool ok = true;
    std::string error;
    if (appPath) {
        auto entry = X11AppBundles::readEntry(*appPath);
        if (!entry) {
            ok = false;
            error = "The application \"" + *appPath + "\" could not be found.";
        } else {
            // Programs that take paths get paths; those that take URLs get the URLs as given.
            const bool takesPaths =
                entry->exec.find("%f") != std::string::npos || entry->exec.find("%F") != std::string::npos;
            std::vector<std::string> targets;
            for (const auto& u : urls)
                targets.push_back(takesPaths ? DesktopEntries::pathOfURL(u) : u);
            if (entry->dbusActivatable) {
                // The bus speaks in URIs only.
                std::vector<std::string> uris;
                for (const auto& u : urls)
                    uris.push_back(u.rfind('/', 0) == 0 ? QUrl::fromLocalFile(QString::fromStdString(u))
                                                              .toString(QUrl::FullyEncoded)
                                                              .toStdString()
                                                        : u);
                startOverBus(*entry, uris, targets,
                             [completion](std::optional<int32_t> started, const std::string& why) {
                                 if (completion) completion(started.has_value(), why);
                             });
                return;
            }
            ok = spawn(*entry, targets, &error).has_value();
        }
    } else {
        // Each with its own default app; one answer for all, once every one has answered.
        struct Tally {
            size_t left = 0;
            bool ok = true;
            std::string error;
        };
        auto tally = std::make_shared<Tally>();
        tally->left = urls.size();
        for (const auto& u : urls)
            openWithDefault(u, [tally, completion](bool opened, const std::string& why) {
                if (!opened) {
                    tally->ok = false;
                    tally->error = why;
                }
                if (--tally->left == 0 && completion) completion(tally->ok, tally->error);
            });
        if (!urls.empty()) return;
    }
    if (!completion) return;
    desk_.loop_.post([alive = desk_.life_.weak(), completion, ok, error] {
        if (alive.get()) completion(ok, error);
    });
}

std::optional<DesktopEntry> X11Desktop::WorkspaceView::defaultEntry(const std::string& url,
                                                                    std::string* what) const {
    std::vector<std::string> types;
    const bool local = url.starts_with("/") || url.starts_with("file:");
    if (local) {
        const QString path = QString::fromStdString(DesktopEntries::pathOfURL(url));
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
        // Parents too: a C source opens with the editor of plain text when nothing names C.
        types.push_back(type.name().toStdString());
        for (const QString& parent : type.allAncestors())
            types.push_back(parent.toStdString());
        if (what)
            *what = QFileInfo(path).fileName().toStdString() + " (" + type.comment().toStdString() + ")";
    } else {
        const std::string scheme = url.substr(0, url.find(':'));
        types.push_back("x-scheme-handler/" + scheme);
        if (what) *what = url;
    }
    std::vector<DesktopEntry> installed;
    {
        std::lock_guard lock(desk_.mutex_);
        installed = desk_.processApps_.entries();
    }
    // A terminal program started alone would run with no window to show the item in.
    std::erase_if(installed, [](const DesktopEntry& e) { return e.terminal; });
    for (const auto& type : types)
        if (auto entry = MimeApps::defaultApplication(type, installed)) return entry;
    return std::nullopt;
}

void X11Desktop::WorkspaceView::openWithDefault(const std::string& url, OpenCompletion done) {
    const auto later = [this, done](bool ok, std::string why) {
        desk_.loop_.post([alive = desk_.life_.weak(), done, ok, why] {
            if (alive.get() && done) done(ok, why);
        });
    };
    const bool local = url.starts_with("/") || url.starts_with("file:");
    const std::string path = local ? DesktopEntries::pathOfURL(url) : std::string();
    if (local && !QFileInfo::exists(QString::fromStdString(path)))
        return later(false, "The item \"" + path + "\" does not exist.");
    // Handing a program to its default handler may start it; showing it cannot.
    if (local && QtWorkspaceServices::couldRun(path)) {
        const bool shown = revealInFileManager({path});
        return later(shown, shown ? std::string() : "No file manager could show \"" + path + "\".");
    }
    std::string what;
    const auto entry = defaultEntry(url, &what);
    const auto fallback = [this, url, what, later](const std::string& why) {
        // Qt's opener and xdg-open, where they are, when the desktop's own choice cannot.
        if (desk_.services_->open(url)) return later(true, {});
        later(false, why.empty() ? "No application is set to open " + what + "." : why);
    };
    if (!entry) return fallback({});
    open({url}, entry->path, [fallback, later](bool ok, const std::string& why) {
        if (ok) return later(true, {});
        fallback(why);
    });
}

bool X11Desktop::WorkspaceView::hasHandler(const std::string& scheme) const {
    if (scheme == "file") return true;
    return desk_.services_->hasHandler(scheme);
}

bool X11Desktop::WorkspaceView::revealInFileManager(const std::vector<std::string>& paths) {
    if (paths.empty()) return false;
    if (desk_.services_->revealInFileManager(paths)) return true;
    // No file manager answers the bus: the folder that holds the first item opens with the app
    // that opens folders.
    const std::string folder = std::filesystem::path(paths.front()).parent_path().string();
    std::vector<DesktopEntry> installed;
    {
        std::lock_guard lock(desk_.mutex_);
        installed = desk_.processApps_.entries();
    }
    if (auto manager = MimeApps::defaultApplication("inode/directory", installed)) {
        std::string error;
        if (spawn(*manager, {folder}, &error)) return true;
    }
    return desk_.services_->open(folder);
}

std::optional<std::string> X11Desktop::WorkspaceView::appPath(const std::string& bundleID) const {
    std::lock_guard lock(desk_.mutex_);
    for (const auto& e : desk_.processApps_.entries())
        if (e.id == bundleID) return e.path;
    return std::nullopt;
}

ImageRef X11Desktop::WorkspaceView::appIcon(int32_t pid) const {
    std::optional<DesktopEntry> entry;
    uint32_t window = 0;
    {
        std::lock_guard lock(desk_.mutex_);
        const X11App* a = desk_.processApps_.findApp(pid);
        if (!a) return nullptr;
        entry = a->entry;
        if (auto windows = desk_.appWindows(pid); !windows.empty()) window = windows.front()->id;
    }
    if (entry && !entry->icon.empty())
        if (auto icon = X11AppBundles::themedIcon(entry->icon)) return icon;
    // The picture the app set on its window, when its entry names none that can be found.
    return window ? desk_.bundles_->windowIcon(window) : nullptr;
}

ImageRef X11Desktop::WorkspaceView::ownAppIcon() const {
    // Our own icon; a plain tile only when the toolkit cannot draw it.
    static const ImageRef icon = [] {
        if (auto drawn = Platform::ownAppIcon(128, 64)) return drawn;
        return Image::filled(128, 128, {64, 64}, 0xff2f6fd0);
    }();
    return icon;
}

ActivationPolicy X11Desktop::WorkspaceView::ownActivationPolicy() const {
    std::lock_guard lock(desk_.mutex_);
    return desk_.ownPolicy_;
}

void X11Desktop::WorkspaceView::setOwnActivationPolicy(ActivationPolicy policy) {
    std::lock_guard lock(desk_.mutex_);
    desk_.ownPolicy_ = policy;
}

} // namespace Platform::X11
