#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/Lifetime.h"
#include "Engine/Actions/RecentFilesRules.h"
#include "Platform/AppBundles.h"
#include "Platform/Clock.h"
#include "Platform/RecentDocuments.h"
#include "Platform/RunLoop.h"

/// Recent documents per app for the icon menus: one search per app at a time, at most one start
/// per app every 5 s unless forced, results served for 120 s. Main thread only.
class RecentFilesProvider {
  public:
    static constexpr double throttle = 5.0;
    static constexpr double freshness = 120.0;
    static constexpr double lookBack = 30 * 24 * 3600.0;
    static constexpr double searchTimeout = 5.0;
    static constexpr std::size_t maxResults = 60;
    static constexpr std::size_t maxFiles = 10;

    struct Entry {
        std::vector<std::string> files; // paths, newest first
        double date = 0;                // wall-clock time they were stored
    };
    using Types = std::optional<std::vector<std::string>>;
    using TypesFor = std::function<Types(const std::string& appPath)>;
    using SearchCompletion = std::function<void(std::vector<RecentFilesRules::Found>)>;
    /// Runs one search for files of `types` used since `since` and calls the completion once.
    using Search = std::function<void(const std::vector<std::string>& types, double since, SearchCompletion)>;

    /// The clock's wall time dates the entries; `home` is the user's home folder.
    RecentFilesProvider(Platform::Clock& clock, std::string home, TypesFor typesFor, Search search);
    /// Over the platform: the bundles' document types and the recent-documents index.
    static std::unique_ptr<RecentFilesProvider> make(Platform::RunLoop& loop, Platform::Clock& clock,
                                                     std::string home, const Platform::AppBundles& bundles,
                                                     Platform::RecentDocuments& documents);

    /// An app's types from its bundle, extensions mapped by the index's type system.
    static TypesFor platformTypes(const Platform::AppBundles& bundles,
                                  const Platform::RecentDocuments& documents);
    /// One search of the index in the home folder: the first 60 results with a path and a date,
    /// or an empty list when the search does not start or has not gathered within 5 s.
    static Search platformSearch(Platform::RunLoop& loop, Platform::RecentDocuments& documents,
                                 std::string home);

    /// The stored files while at most 120 s old, else none. Never starts a search.
    std::vector<std::string> files(const std::string& bundleID) const;
    /// Starts a search for the app unless one is running for it, or (without `force`) one started
    /// less than 5 s ago, or the app has no document types. `completion` runs once that search's
    /// result is stored; it is never called when no search starts.
    void refresh(const std::string& bundleID, const std::string& appPath, bool force,
                 std::function<void()> completion = {});
    /// Drops an app's stored files and the time of its last search (the app quit).
    void forget(const std::string& bundleID);

    int searchCount() const { return searchCount_; }
    bool isInFlight(const std::string& bundleID) const { return inFlight_.count(bundleID) != 0; }

  private:
    Platform::Clock& clock_;
    std::string home_;
    TypesFor typesFor_;
    Search search_;
    std::map<std::string, Entry> entries_;
    std::map<std::string, double> lastStart_;
    std::set<std::string> inFlight_;
    std::map<std::string, Types> typeCache_;
    int searchCount_ = 0;
    Platform::Lifetime<RecentFilesProvider> life_{this};
};
