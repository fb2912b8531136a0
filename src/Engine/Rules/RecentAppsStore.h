#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Model/RecentAppEntry.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/FileSystem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Workspace.h"

class RunningAppTracker;

/// The regular apps the user launched, newest first, at most 30, kept under "recentApps". A bar's
/// recents stack shows those that are not running now. Main thread only.
class RecentAppsStore {
  public:
    static constexpr const char* key = "recentApps";
    static constexpr int cap = 30;

    using RunningIDs = std::function<std::set<std::string>()>;
    using BundleExists = std::function<bool(const std::string& url)>;

    /// Without `runningBundleIDs`, what runs is what `watcher` tracks, or without a watcher, every app the
    /// workspace lists. Without `bundleExists`, a bundle exists when something is at its path.
    RecentAppsStore(std::shared_ptr<Platform::Defaults> defaults, std::optional<std::string> ownBundleID,
                    Platform::Workspace& workspace, const Platform::FileSystem& fileSystem,
                    Platform::Clock& clock, std::shared_ptr<RunningAppTracker> watcher = nullptr,
                    RunningIDs runningBundleIDs = {}, BundleExists bundleExists = {});
    ~RecentAppsStore();
    RecentAppsStore(const RecentAppsStore&) = delete;
    RecentAppsStore& operator=(const RecentAppsStore&) = delete;

    /// The stored list, unreadable records skipped, at most 30.
    static std::vector<RecentAppEntry> load(const Platform::Defaults& defaults);
    /// The list as it is stored under `key`, which `load` reads back.
    static Platform::PlistValue encode(const std::vector<RecentAppEntry>& entries);
    /// The bundle IDs of every running app that is not terminated, whatever its activation policy.
    static std::set<std::string> systemRunningBundleIDs(const Platform::Workspace& workspace);

    const std::vector<RecentAppEntry>& entries() const { return entries_; }
    void save();
    /// Empties the list and removes the stored key.
    void clear();
    /// Up to `limit` entries, newest first, leaving out running apps, `excluding`, this app, apps whose
    /// bundle is gone and an app already listed.
    std::vector<RecentAppEntry> visible(int limit, const std::set<std::string>& excluding);

    void startObserving();
    void stopObserving();

    /// The visible recents may have changed.
    std::function<void()> onChange;

  private:
    void launched(const Platform::RunningApp& app);
    void changed();

    std::shared_ptr<Platform::Defaults> defaults_;
    const std::optional<std::string> ownBundleID_;
    Platform::Workspace& workspace_;
    Platform::Clock& clock_;
    std::shared_ptr<RunningAppTracker> watcher_;
    RunningIDs runningBundleIDs_;
    BundleExists bundleExists_;
    std::vector<RecentAppEntry> entries_;
    std::vector<Platform::ObserverToken> tokens_;
};
