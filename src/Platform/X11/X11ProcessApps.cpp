// The apps of the X11 desktop: processes identified from their first windows, gathered by identity.
#include "Platform/X11/X11ProcessApps.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <limits>

#include "Platform/Posix/PosixProcessExitWatcher.h"
#include "Platform/Posix/ProcessFiles.h"
#include "Platform/Posix/ProcessStart.h"
#include "Platform/X11/AppIdentityRules.h"

namespace Platform::X11 {

namespace {

/// The first `limit` bytes of a small file of /proc; empty when it cannot be read, as when its
/// process has ended.
std::string x11ProcText(const std::string& path, size_t limit = 65536) {
    return Posix::ProcessFiles::read(path, limit).value_or(std::string());
}

std::string x11FileName(std::string path) {
    const std::string deleted = " (deleted)";
    if (path.ends_with(deleted)) path.resize(path.size() - deleted.size());
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// What the window and its process tell of the app they belong to.
AppIdentityRules::ClientFacts x11ClientFacts(const X11Client& c, int32_t pid) {
    AppIdentityRules::ClientFacts facts;
    facts.appID = c.appID;
    facts.wmInstance = c.wmInstance;
    facts.wmClass = c.wmClass;
    if (pid <= 0) return facts;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink(proc + "/exe", ec);
    if (!ec) facts.executables.push_back(x11FileName(exe.string()));
    const std::string cmdline = x11ProcText(proc + "/cmdline", 4096);
    const std::string argv0 = x11FileName(cmdline.substr(0, cmdline.find('\0')));
    if (!argv0.empty() && (facts.executables.empty() || facts.executables.front() != argv0))
        facts.executables.push_back(argv0);
    facts.sandboxID =
        AppIdentityRules::sandboxID(x11ProcText(proc + "/cgroup"), x11ProcText(proc + "/root/.flatpak-info"));
    return facts;
}

} // namespace

void X11ProcessApps::identify(X11App& app, const X11Client& window) const {
    const auto facts = x11ClientFacts(window, app.pid);
    if (auto i = AppIdentityRules::matchEntry(facts, entries_)) app.entry = entries_[*i];
    app.id = app.entry ? app.entry->id : AppIdentityRules::classID(facts);
    if (app.fallbackName.empty())
        app.fallbackName = !window.wmClass.empty()     ? window.wmClass
                           : facts.executables.empty() ? std::string()
                                                       : facts.executables.front();
}

X11ProcessApps::Regrouped X11ProcessApps::recompute(const WindowCounts& owners, bool ownersChanged,
                                                    const FirstWindows& firstWindows, bool regroup) {
    // The processes whose first listed app window is wanted: those new to the apps, and those not
    // identified yet (each is tried again with its first window until it is).
    std::unordered_set<int32_t> wanted;
    bool dropped = false;
    for (const auto& app : processes_) {
        if (owners.count(app.pid)) {
            if (app.id.empty()) wanted.insert(app.pid);
        } else if (!app.launchedByUs || PosixProcessExitWatcher::isGone(app.pid)) {
            dropped = true;
        }
    }
    if (ownersChanged)
        for (const auto& owner : owners)
            if (std::none_of(processes_.begin(), processes_.end(),
                             [&](const X11App& a) { return a.pid == owner.first; }))
                wanted.insert(owner.first);
    if (!dropped && wanted.empty()) return regroup ? group() : Regrouped{};
    // Those in the order their first windows are listed, bottom first.
    std::vector<int32_t> pids;
    std::unordered_map<int32_t, const X11Client*> firstWindow;
    for (const X11Client* w : firstWindows(wanted))
        if (firstWindow.emplace(w->pid, w).second) pids.push_back(w->pid);
    std::vector<X11App> next;
    for (const auto& app : processes_) {
        const bool hasWindows = owners.count(app.pid) > 0;
        if (hasWindows || (app.launchedByUs && !PosixProcessExitWatcher::isGone(app.pid))) {
            X11App kept = app;
            // An app known before its first window (one we launched) keeps the entry it came from.
            if (const auto first = firstWindow.find(app.pid); kept.id.empty() && first != firstWindow.end())
                identify(kept, *first->second);
            next.push_back(std::move(kept));
        }
    }
    for (int32_t pid : pids) {
        if (std::any_of(next.begin(), next.end(), [&](const X11App& a) { return a.pid == pid; })) continue;
        X11App app;
        app.pid = pid;
        identify(app, *firstWindow.at(pid));
        app.launchDate = Posix::ProcessStart::date(pid);
        next.push_back(std::move(app));
    }
    processes_ = std::move(next);
    return group();
}

X11ProcessApps::Regrouped X11ProcessApps::launched(int32_t pid, const DesktopEntry& entry) {
    X11App a;
    a.pid = pid;
    a.id = entry.id;
    a.entry = entry;
    a.launchedByUs = true;
    // Read as every other app's start is, so that apps started in the same second keep their order.
    a.launchDate = Posix::ProcessStart::date(pid);
    if (!a.launchDate) a.launchDate = static_cast<double>(time(nullptr));
    processes_.push_back(std::move(a));
    return group();
}

void X11ProcessApps::launchedEnded(int32_t pid) {
    for (auto& a : processes_)
        if (a.pid == pid) a.launchedByUs = false;
}

std::vector<X11App> X11App::gather(const std::vector<X11App>& processes, const std::vector<X11App>& previous,
                                   const std::function<int32_t()>& newKey) {
    std::vector<std::vector<const X11App*>> groups;
    for (const auto& p : processes) {
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const auto& g) { return !p.id.empty() && g.front()->id == p.id; });
        if (same == groups.end())
            groups.push_back({&p});
        else
            same->push_back(&p);
    }
    const auto holds = [](const X11App& app, const std::vector<const X11App*>& members) {
        return std::any_of(members.begin(), members.end(), [&](const X11App* m) {
            return std::find(app.processes.begin(), app.processes.end(), m->pid) != app.processes.end();
        });
    };
    std::vector<bool> goesOn(previous.size(), false);
    std::vector<X11App> out;
    for (const auto& members : groups) {
        const X11App* first = members.front();
        for (const X11App* m : members)
            if (m->launchDate && (!first->launchDate || *m->launchDate < *first->launchDate)) first = m;
        // The app that held one of these processes goes on, the same one to every observer, whichever
        // of its processes ended: of its identity, or not identified then.
        std::optional<size_t> was;
        for (size_t i = 0; i < previous.size(); ++i) {
            const X11App& p = previous[i];
            if (goesOn[i] || (p.id != first->id && !p.id.empty()) || !holds(p, members)) continue;
            if (!was || (previous[*was].id != first->id && p.id == first->id)) was = i;
        }
        X11App app = was && previous[*was].id == first->id ? previous[*was] : *first;
        if (was) {
            goesOn[*was] = true;
            app.pid = previous[*was].pid;
        } else {
            app.pid = newKey();
        }
        app.processes.clear();
        app.launchedByUs = false;
        for (const X11App* m : members) {
            app.processes.push_back(m->pid);
            app.launchedByUs = app.launchedByUs || m->launchedByUs;
        }
        out.push_back(std::move(app));
    }
    return out;
}

X11ProcessApps::Regrouped X11ProcessApps::group() {
    std::vector<X11App> next = X11App::gather(processes_, apps_, [this] { return newAppKey(); });
    if (next == apps_) return {};
    Regrouped r;
    r.changed = true;
    for (const auto& was : apps_)
        if (std::none_of(next.begin(), next.end(), [&](const X11App& a) { return a.pid == was.pid; }))
            r.ended.push_back(was.pid);
    // While a batch is applied, what is announced is measured against the apps as they were.
    if (inBatch_ && !appsWere_)
        appsWere_ = std::exchange(apps_, std::move(next));
    else
        apps_ = std::move(next);
    appOfProcess_.clear();
    for (const auto& a : apps_) {
        appOfProcess_[a.pid] = a.pid;
        for (int32_t p : a.processes)
            appOfProcess_[p] = a.pid;
    }
    return r;
}

int32_t X11ProcessApps::newAppKey() {
    // On from the last key given, around again past the largest number, never to a key in use.
    do
        lastAppKey_ = lastAppKey_ < X11App::firstKey || lastAppKey_ == std::numeric_limits<int32_t>::max()
                          ? X11App::firstKey
                          : lastAppKey_ + 1;
    while (appOfProcess_.count(lastAppKey_));
    return lastAppKey_;
}

int32_t X11ProcessApps::appKeyOf(int32_t pid) const {
    auto it = appOfProcess_.find(pid);
    return it == appOfProcess_.end() ? 0 : it->second;
}

const X11App* X11ProcessApps::findApp(int32_t pid) const {
    const int32_t key = appKeyOf(pid);
    if (key == 0) return nullptr;
    for (const auto& a : apps_)
        if (a.pid == key) return &a;
    return nullptr;
}

std::string X11ProcessApps::appName(const X11App& app) {
    if (app.entry && !app.entry->name.empty()) return app.entry->name;
    return app.fallbackName;
}

ActivationPolicy X11ProcessApps::policyOf(const X11App& app, const WindowCounts& appWindows,
                                          const WindowCounts& taskbarWindows) {
    // An entry kept out of the menus says nothing of the app's windows: only they decide.
    bool hasWindows = false;
    for (int32_t pid : app.processes) {
        if (taskbarWindows.count(pid)) return ActivationPolicy::regular;
        hasWindows = hasWindows || appWindows.count(pid);
    }
    // One we launched that shows no window yet is a normal app until its windows say otherwise.
    return hasWindows ? ActivationPolicy::accessory : ActivationPolicy::regular;
}

void X11ProcessApps::beginBatch() {
    inBatch_ = true;
    appsWere_.reset();
}

std::optional<std::vector<X11App>> X11ProcessApps::endBatch() {
    inBatch_ = false;
    return std::exchange(appsWere_, std::nullopt);
}

} // namespace Platform::X11
