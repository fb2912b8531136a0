/*
 * Keeps a list of recently used files for each bundle identifier, filled by searches and read
 * without waiting. `refresh` decides whether a search may start, finds the app's content types and
 * stores the trimmed results when they arrive; `files` answers from that store while the entry is
 * fresh. The platform search is a hook in which the index races a time-out, and the first to
 * finish ends the other.
 */
#include "Engine/Actions/RecentFilesProvider.h"

RecentFilesProvider::RecentFilesProvider(Platform::Clock& clock, std::string home, TypesFor typesFor,
                                         Search search)
    : clock_(clock), home_(std::move(home)), typesFor_(std::move(typesFor)), search_(std::move(search)) {}

std::unique_ptr<RecentFilesProvider> RecentFilesProvider::make(Platform::RunLoop& loop,
                                                               Platform::Clock& clock, std::string home,
                                                               const Platform::AppBundles& bundles,
                                                               Platform::RecentDocuments& documents) {
    // Made before the next statement moves `home` away, since the search needs its own copy.
    auto search = platformSearch(loop, documents, home);
    return std::make_unique<RecentFilesProvider>(clock, std::move(home), platformTypes(bundles, documents),
                                                 std::move(search));
}

RecentFilesProvider::TypesFor RecentFilesProvider::platformTypes(const Platform::AppBundles& bundles,
                                                                 const Platform::RecentDocuments& documents) {
    // Holds both services by reference, so they must outlive the provider.
    return [&bundles, &documents](const std::string& appPath) {
        return RecentFilesRules::contentTypes(bundles, appPath, [&documents](const std::string& ext) {
            return documents.typeForExtension(ext);
        });
    };
}

RecentFilesProvider::Search RecentFilesProvider::platformSearch(Platform::RunLoop& loop,
                                                                Platform::RecentDocuments& documents,
                                                                std::string home) {
    return [&loop, &documents, home](const std::vector<std::string>& types, double since,
                                     SearchCompletion completion) {
        // Held by the time-out and the index's callback until one of them finishes the search.
        struct State {
            bool done = false;
            std::shared_ptr<Platform::RecentDocumentsSearch> search;
            Platform::ScopedCancellable timeout;
            SearchCompletion completion;
        };
        auto state = std::make_shared<State>();
        state->completion = std::move(completion);
        auto finish = [](const std::shared_ptr<State>& s, std::vector<RecentFilesRules::Found> list) {
            if (s->done) return;
            // Set before anything is stopped or called, so a nested or later call returns at once
            // and the completion runs no more than once.
            s->done = true;
            s->timeout.cancel();
            if (auto search = std::move(s->search)) search->stop();
            auto done = std::move(s->completion);
            if (done) done(std::move(list));
        };
        // Armed before the search starts, so a search that answers at once finds a time-out to
        // cancel. This closure keeps the state alive meanwhile; the index's callback holds it
        // weakly, and a result that comes after the state is gone is dropped.
        state->timeout = loop.postAfter(searchTimeout, [state, finish] { finish(state, {}); });
        state->search = documents.start(
            RecentFilesRules::predicate(types, since, home),
            [weak = std::weak_ptr<State>(state), finish](std::vector<Platform::RecentDocumentItem> items) {
                auto s = weak.lock();
                if (!s) return;
                std::vector<RecentFilesRules::Found> found;
                // The limit counts the items looked at, so those without a path or date use it up
                // too.
                const std::size_t count = std::min(items.size(), maxResults);
                for (std::size_t i = 0; i < count; ++i)
                    if (items[i].path && items[i].lastUsed)
                        found.push_back({*items[i].path, *items[i].lastUsed});
                finish(s, std::move(found));
            });
        // A search that did not start ends now with an empty list instead of waiting for the
        // time-out.
        if (!state->search) finish(state, {});
        // When the callback ran inside `start`, `finish` had no search to release yet, and the
        // assignment stored one afterwards.
        if (state->done) state->search.reset();
    };
}

std::vector<std::string> RecentFilesProvider::files(const std::string& bundleID) const {
    auto it = entries_.find(bundleID);
    if (it == entries_.end()) return {};
    // An entry exactly `freshness` old still counts; an older one stays stored but is not shown.
    if (clock_.now() - it->second.date > freshness) return {};
    return it->second.files;
}

void RecentFilesProvider::refresh(const std::string& bundleID, const std::string& appPath, bool force,
                                  std::function<void()> completion) {
    // Holds even for a forced refresh. A call that returns early does not run its completion.
    if (inFlight_.count(bundleID)) return;
    const double now = clock_.now();
    if (!force) {
        auto last = lastStart_.find(bundleID);
        if (last != lastStart_.end() && now - last->second < throttle) return;
    }
    auto cached = typeCache_.find(appPath);
    // An empty answer is cached as well, so an app without content types is looked up once per
    // path, and `force` does not change that.
    if (cached == typeCache_.end())
        cached = typeCache_.emplace(appPath, typesFor_ ? typesFor_(appPath) : std::nullopt).first;
    if (!cached->second || cached->second->empty()) return;

    lastStart_[bundleID] = now;
    // Marked before the search begins, because it may finish inside the call, and a result whose
    // identifier is not in flight is dropped.
    inFlight_.insert(bundleID);
    ++searchCount_;
    search_(*cached->second, now - lookBack,
            [weak = life_.weak(), bundleID,
             completion = std::move(completion)](std::vector<RecentFilesRules::Found> results) {
                // The provider may be gone by the time results arrive.
                auto* alive = weak.get();
                if (!alive) return;
                RecentFilesProvider& self = *alive;
                if (!self.inFlight_.erase(bundleID)) return;
                // Dated by arrival, not by the start of the search. An empty result replaces the
                // earlier list too.
                self.entries_[bundleID] = Entry{
                    RecentFilesRules::trimmed(std::move(results), self.home_, maxFiles), self.clock_.now()};
                if (completion) completion();
            });
}

// Dropping the start time lifts the throttle, so the next refresh can search at once unless one is
// still running. The content types stay cached, as they belong to the path.
void RecentFilesProvider::forget(const std::string& bundleID) {
    entries_.erase(bundleID);
    lastStart_.erase(bundleID);
}
