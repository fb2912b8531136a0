// The workspace of the X11 desktop: apps, their activation, hiding, quitting and launching.
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>

#include "Platform/Posix/PosixProcessExitWatcher.h"
#include "Platform/Qt/QtWorkspaceServices.h"
#include "Platform/Support/OwnAppIcon.h"
#include "Platform/X11/MimeApps.h"
#include "Platform/X11/X11AppBundles.h"
#include "Platform/X11/X11BusActivation.h"
#include "Platform/X11/X11Facilities.h"

Q_LOGGING_CATEGORY(lcX11Workspace, "tavrelin.x11.workspace")

namespace Platform::X11 {

void X11Desktop::moveResizeWindow(uint32_t id, std::optional<Point> origin, std::optional<Size> size) {
    uint32_t ext[4] = {0, 0, 0, 0};
    Rect o;
    {
        std::lock_guard lock(mutex_);
        auto it = clients_->all().find(id);
        if (it == clients_->all().end()) return;
        std::copy(std::begin(it->second.extents), std::end(it->second.extents), ext);
        o = this->origin();
    }
    acts_->moveResizeWindow(id, ext, o, origin, size);
}

std::vector<const X11Client*> X11Desktop::appWindows(int32_t pid) const {
    std::vector<const X11Client*> out;
    const int32_t key = processApps_.appKeyOf(pid);
    if (key == 0) return out;
    for (auto it = root_->model().stacking.rbegin(); it != root_->model().stacking.rend(); ++it) {
        auto found = clients_->all().find(*it);
        if (found == clients_->all().end()) continue;
        if (listsAsWindowOf(found->second, key)) out.push_back(&found->second);
    }
    return out;
}

bool X11Desktop::listsAsWindowOf(const X11Client& c, int32_t key) const {
    if (processApps_.appKeyOf(c.pid) != key || !isAppWindow(c)) return false;
    const bool here = c.desktop < 0 || c.desktop == root_->model().currentDesktop;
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
        if (acts_->isHidden(key)) return true;
        // Hiding is minimizing the windows that show, of every process, and remembering exactly those.
        for (const X11Client* c : appWindows(key))
            if (!isMinimized(*c)) toMinimize.push_back(c->id);
        acts_->markHidden(key, toMinimize);
        app = runningApp(*a);
    }
    for (uint32_t id : toMinimize)
        acts_->minimizeWindow(id);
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
        if (!acts_->isHidden(key)) return true;
        toRestore = acts_->markShown(key);
        std::erase_if(toRestore, [&](uint32_t id) { return !clients_->all().count(id); });
        app = runningApp(*a);
    }
    // Back to front, so the window that was in front ends in front again.
    for (auto it = toRestore.rbegin(); it != toRestore.rend(); ++it)
        acts_->activateWindow(*it);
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
    auto it = desk_.clients_->all().find(desk_.root_->model().activeWindow);
    if (it == desk_.clients_->all().end()) return std::nullopt;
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
        hidden = desk_.acts_->isHidden(key);
        std::vector<uint32_t> shown, minimized;
        for (const X11Client* c : desk_.appWindows(pid))
            (desk_.isMinimized(*c) ? minimized : shown).push_back(c->id);
        if (!shown.empty()) {
            order = (options & ActivateOption::allWindows) ? shown : std::vector<uint32_t>{shown.front()};
        } else if (!minimized.empty()) {
            // A window just asked back (a preview card's, say) that the manager has not yet shown is
            // the one to come: any other would come back beside it.
            const uint32_t asked = desk_.acts_->lastActivationAsked();
            const bool askedHere = std::find(minimized.begin(), minimized.end(), asked) != minimized.end();
            order = {askedHere ? asked : minimized.front()};
        } else {
            // Only on other desktops: the manager switches to the window's desktop.
            for (auto it = desk_.root_->model().stacking.rbegin(); it != desk_.root_->model().stacking.rend();
                 ++it) {
                auto f = desk_.clients_->all().find(*it);
                if (f != desk_.clients_->all().end() && desk_.processApps_.appKeyOf(f->second.pid) == key &&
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
        desk_.acts_->activateWindow(*it);
    return true;
}

std::vector<uint32_t> X11Desktop::everyWindowOf(int32_t key, std::unordered_set<int32_t>* owners) const {
    std::vector<uint32_t> windows;
    for (const auto& [id, c] : clients_->all())
        if (processApps_.appKeyOf(c.pid) == key && isAppWindow(c)) {
            windows.push_back(id);
            if (owners) owners->insert(c.pid);
        }
    return windows;
}

bool X11Desktop::WorkspaceView::terminate(int32_t pid) {
    std::vector<uint32_t> windows;
    std::vector<X11WorkspaceActs::HeldProcess> windowless;
    {
        std::lock_guard lock(desk_.mutex_);
        const X11App* app = desk_.processApps_.findApp(pid);
        if (!app) return false;
        std::unordered_set<int32_t> withWindows;
        windows = desk_.everyWindowOf(app->pid, &withWindows);
        // Held while the model still counts them as our unreaped children, so that the signal cannot
        // reach a process that took the number since.
        for (int32_t p : app->processes)
            if (!withWindows.count(p) && desk_.acts_->isOurChild(p)) windowless.emplace_back(p);
    }
    // Closing its windows is how an app is asked to quit here; it may ask the user first. A process
    // of it with no window yet (one we just started) is asked as a process is.
    for (uint32_t id : windows)
        desk_.acts_->closeWindow(id);
    for (const auto& p : windowless)
        p.signal(SIGTERM);
    return true;
}

bool X11Desktop::WorkspaceView::forceTerminate(int32_t pid) {
    std::vector<uint32_t> windows;
    std::vector<X11WorkspaceActs::HeldProcess> children;
    {
        std::lock_guard lock(desk_.mutex_);
        const X11App* app = desk_.processApps_.findApp(pid);
        if (!app) return false;
        windows = desk_.everyWindowOf(app->pid);
        for (int32_t p : app->processes)
            if (desk_.acts_->isOurChild(p)) children.emplace_back(p);
    }
    const auto isChild = [&](int32_t p) {
        return std::any_of(children.begin(), children.end(), [&](const auto& c) { return c.pid() == p; });
    };
    // A window's process property says what its client wrote, true or not; only the server's word on
    // who made a window names a process to end. Each maker is held, then the server is asked again:
    // one that ended and whose number another process took in between made no window any longer.
    const X11Clients::Owners makers = desk_.clients_->serverOwners(windows);
    std::unordered_map<int32_t, X11WorkspaceActs::HeldProcess> held;
    for (const auto& [id, maker] : makers)
        if (maker != desk_.ownPID_ && !isChild(maker)) held.try_emplace(maker, maker);
    const X11Clients::Owners still =
        held.empty() ? X11Clients::Owners() : desk_.clients_->serverOwners(windows);
    std::unordered_set<int32_t> confirmed;
    bool any = false;
    for (uint32_t id : windows) {
        const auto was = makers.find(id), is = still.find(id);
        if (was != makers.end() && isChild(was->second)) continue;
        const auto h = was == makers.end() ? held.end() : held.find(was->second);
        if (h != held.end() && h->second.isHeld() && is != still.end() && is->second == was->second) {
            confirmed.insert(was->second);
            continue;
        }
        // No process to trust with it: the window itself is asked to close, and nothing is killed.
        desk_.acts_->closeWindow(id);
        any = true;
    }
    for (const auto& c : children)
        any = c.signal(SIGKILL) || any;
    for (int32_t maker : confirmed)
        any = held.at(maker).signal(SIGKILL) || any;
    return any;
}

std::shared_ptr<ProcessExitHandle> X11Desktop::AppExitView::watch(int32_t pid, std::function<void()> onExit) {
    {
        std::lock_guard lock(desk_.mutex_);
        if (pid >= X11App::firstKey) {
            if (desk_.processApps_.appKeyOf(pid) != pid) return nullptr; // an app that has ended
            return desk_.acts_->watchApp(pid, std::move(onExit));
        }
    }
    return desk_.exits_->watch(pid, std::move(onExit));
}

std::optional<int32_t> X11Desktop::WorkspaceView::spawn(const DesktopEntry& entry,
                                                        const std::vector<std::string>& targets,
                                                        std::string* error) {
    const auto pid = X11WorkspaceActs::spawn(entry, targets, error);
    if (!pid) return std::nullopt;
    desk_.launched(*pid, entry);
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
    // Our child: reaped when it exits, and dropped from the apps unless windows of it remain.
    auto handle = exits_->watch(pid, [alive = life_.weak(), pid] {
        int status = 0;
        auto* desk = alive.get();
        if (!desk) {
            ::waitpid(pid, &status, WNOHANG);
            return;
        }
        X11State before;
        std::vector<X11App> appsBefore;
        {
            std::lock_guard lock(desk->mutex_);
            before = desk->copyOfModel();
            appsBefore = desk->processApps_.apps();
            // Reaped with the model held: while it counts the process as our child, no other process
            // can have its number.
            ::waitpid(pid, &status, WNOHANG);
            desk->acts_->launchedExited(pid);
            desk->processApps_.launchedEnded(pid);
            desk->recomputeApps(true);
        }
        desk->announce(before, &appsBefore);
    });
    std::optional<RunningApp> app;
    {
        std::lock_guard lock(mutex_);
        if (handle) acts_->keepLaunchedExit(pid, handle);
        std::vector<int32_t> keysBefore;
        for (const auto& running : processApps_.apps())
            keysBefore.push_back(running.pid);
        regrouped(processApps_.launched(pid, entry));
        // A new process of an app that runs already adds to it: no app was launched.
        if (const X11App* joined = processApps_.findApp(pid);
            joined && std::find(keysBefore.begin(), keysBefore.end(), joined->pid) == keysBefore.end())
            app = runningApp(*joined);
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
