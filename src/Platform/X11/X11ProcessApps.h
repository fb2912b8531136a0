#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Workspace.h"
#include "Platform/X11/DesktopEntry.h"
#include "Platform/X11/X11Clients.h"

namespace Platform::X11 {

/// An app: the processes of one identity that have managed windows or that we launched. Many apps
/// run a process per window; they are still one app.
struct X11App {
    /// Linux numbers its processes below this (its largest limit is 2^22), so no process has a key.
    static constexpr int32_t firstKey = 1 << 22;
    /// The app's key, the number every interface knows it by: one no process has, given when the app
    /// first appears and kept while any of its processes lives, whichever of them ends. (A record of
    /// one process, before the processes are gathered, holds that process's id here.)
    int32_t pid = 0;
    /// Every process of the app, the earliest known first.
    std::vector<int32_t> processes;
    /// Its stable id: the entry's, else one made from its window class; empty until it is known.
    std::string id;
    std::optional<DesktopEntry> entry;
    std::string fallbackName;
    std::optional<double> launchDate;
    bool launchedByUs = false;
    bool operator==(const X11App&) const = default;

    /// The apps `processes` (one record per process, `processes` left empty) make: one per id, in
    /// the order their first processes come. An app of `previous` goes on, with its key, name and
    /// start, while any of its processes is among them (one not identified then goes on as the app
    /// its identity makes, unless that app goes on already); any other app is new, named and dated by
    /// its process started first, and keyed by `newKey`. A process with no id yet is an app of its own.
    static std::vector<X11App> gather(const std::vector<X11App>& processes,
                                      const std::vector<X11App>& previous,
                                      const std::function<int32_t()>& newKey);
};

/// The apps gathered from the processes that own app windows or that we launched: each process
/// identified once, from its first window, against the installed desktop entries, and the processes
/// gathered by identity into apps that keep their keys. It is handed the windows' owners and reads
/// nothing from the server itself. Not thread-safe: its owner guards it.
class X11ProcessApps {
  public:
    /// The number of windows of each process that has any (of one kind: app windows, or those that
    /// taskbars list).
    using WindowCounts = std::unordered_map<int32_t, uint32_t>;
    /// The first app window of each of the `wanted` processes that has one, in the order the listing
    /// holds them, bottom first.
    using FirstWindows =
        std::function<std::vector<const X11Client*>(const std::unordered_set<int32_t>& wanted)>;
    /// What a regrouping did: whether the apps changed, and the keys of those that ended.
    struct Regrouped {
        bool changed = false;
        std::vector<int32_t> ended;
    };

    /// The installed desktop entries that processes are matched against.
    void setEntries(std::vector<DesktopEntry> entries) { entries_ = std::move(entries); }
    const std::vector<DesktopEntry>& entries() const { return entries_; }

    /// Brings the processes and apps in line with the windows' `owners` (app windows by process).
    /// Does nothing when no process gained its first app window or lost its last (`ownersChanged`),
    /// none is still unidentified and no process we launched without windows exited; `regroup`
    /// gathers the apps again all the same.
    Regrouped recompute(const WindowCounts& owners, bool ownersChanged, const FirstWindows& firstWindows,
                        bool regroup = false);
    /// Adds a process we launched from `entry`, and gathers the apps again.
    Regrouped launched(int32_t pid, const DesktopEntry& entry);
    /// Forgets that we launched process `pid` (it exited): it stays only while it has windows.
    void launchedEnded(int32_t pid);

    const std::vector<X11App>& apps() const { return apps_; }
    /// The app keyed `pid`, or the app process `pid` belongs to.
    const X11App* findApp(int32_t pid) const;
    /// The key of the app keyed `pid` or holding process `pid`; 0 when there is none.
    int32_t appKeyOf(int32_t pid) const;
    /// The key of the app process `pid` belongs to, else `pid` itself.
    int32_t keyOrProcess(int32_t pid) const {
        const int32_t key = appKeyOf(pid);
        return key ? key : pid;
    }
    /// The name an app shows: its entry's, else the one its first window or program gave it.
    static std::string appName(const X11App& app);
    /// How an app takes part in the desktop: a normal app unless it has windows and taskbars list
    /// none of them (`appWindows`, `taskbarWindows`: by process), whatever its entry says of menus.
    static ActivationPolicy policyOf(const X11App& app, const WindowCounts& appWindows,
                                     const WindowCounts& taskbarWindows);

    /// While a batch of the server's events is applied, the apps as they were before it are kept
    /// once they change, for what is announced after.
    void beginBatch();
    /// The apps as they were when the batch began; none when they did not change.
    std::optional<std::vector<X11App>> endBatch();

  private:
    /// Gives `app` its entry, id and name from its first window.
    void identify(X11App& app, const X11Client& window) const;
    /// Gathers the processes into one app per identity, keeping each app's key where it can.
    Regrouped group();
    /// A key no app has now.
    int32_t newAppKey();

    std::vector<DesktopEntry> entries_;
    /// One record per process, as each was identified; `apps_` gathers them by identity.
    std::vector<X11App> processes_;
    std::vector<X11App> apps_;
    /// The app key of each process of `apps_`, and each key to itself.
    std::unordered_map<int32_t, int32_t> appOfProcess_;
    /// The key given last.
    int32_t lastAppKey_ = 0;
    bool inBatch_ = false;
    /// While a batch is applied: the apps as they were, once they changed.
    std::optional<std::vector<X11App>> appsWere_;
};

} // namespace Platform::X11
