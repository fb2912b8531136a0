/*
 * Answers searches from a list of documents held in memory. Starting a search records the query
 * and works out its matches at once, but hands them over later through a run loop call that holds
 * the search weakly. The caller therefore has to keep the returned search until the results
 * arrive; if it is stopped or dropped before that, the callback does not run.
 */
#include "Platform/Sim/SimRecentDocuments.h"

#include <algorithm>

namespace Platform::Sim {

class SimRecentDocuments::Search final : public RecentDocumentsSearch {
  public:
    explicit Search(Gathered gathered) : gathered_(std::move(gathered)) {}
    void stop() override { gathered_ = nullptr; }
    bool isRunning() const { return gathered_ != nullptr; }
    // After stop the callback is empty and the results are dropped. The member is cleared before
    // the call, so runningCount already takes this search as finished from inside the callback.
    void deliver(std::vector<RecentDocumentItem> results) {
        auto callback = std::move(gathered_);
        gathered_ = nullptr; // gathered once; holding nothing afterwards
        if (callback) callback(std::move(results));
    }

  private:
    Gathered gathered_;
};

SimRecentDocuments::SimRecentDocuments(RunLoop& loop) : loop_(loop) {
    for (const auto& [ext, type] : std::vector<std::pair<std::string, std::string>>{
             {"txt", "public.plain-text"},
             {"text", "public.plain-text"},
             {"md", "net.daringfireball.markdown"},
             {"pdf", "com.adobe.pdf"},
             {"png", "public.png"},
             {"jpg", "public.jpeg"},
             {"jpeg", "public.jpeg"},
             {"html", "public.html"},
             {"rtf", "public.rtf"},
             {"csv", "public.comma-separated-values-text"},
             {"bin", "public.data"},
         })
        extensionTypes_[ext] = type;
}

void SimRecentDocuments::addDocument(Document document) {
    documents_.push_back(std::move(document));
}

void SimRecentDocuments::clear() {
    documents_.clear();
}

void SimRecentDocuments::setExtensionType(const std::string& extension, std::optional<std::string> type) {
    extensionTypes_[extension] = std::move(type);
}

// An extension set to no value is known but has no type, so it gives nullopt and not a made-up
// identifier. An unknown "xyz" gives "dyn.ah62d4r3xyz", its length standing before it.
std::optional<std::string> SimRecentDocuments::typeForExtension(const std::string& extension) const {
    auto it = extensionTypes_.find(extension);
    if (it != extensionTypes_.end()) return it->second;
    return "dyn.ah62d4r" + std::to_string(extension.size()) + extension;
}

int SimRecentDocuments::runningCount() const {
    return static_cast<int>(std::count_if(searches_.begin(), searches_.end(), [](const auto& weak) {
        auto s = weak.lock();
        return s && s->isRunning();
    }));
}

std::vector<RecentDocumentItem> SimRecentDocuments::matches(const RecentDocumentsQuery& query) const {
    std::string scope = query.scopeFolder;
    // The closing slash keeps a scope of "/a/b" from matching "/a/bc/x.txt".
    if (!scope.empty() && scope.back() != '/') scope += '/';
    std::vector<RecentDocumentItem> out;
    for (const auto& doc : documents_) {
        // A document without a path passes whatever the scope is.
        if (doc.path && !scope.empty() && doc.path->rfind(scope, 0) != 0) continue;
        // Documents without a last use end here; the sort below relies on that when it
        // dereferences lastUsed.
        if (!doc.lastUsed || *doc.lastUsed < query.usedSince) continue;
        const bool typed = std::any_of(doc.typeTree.begin(), doc.typeTree.end(), [&](const std::string& t) {
            return std::find(query.contentTypes.begin(), query.contentTypes.end(), t) !=
                   query.contentTypes.end();
        });
        if (typed) out.push_back({doc.path, doc.lastUsed});
    }
    // Newest first; documents used at the same time keep the order they were added in.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return *a.lastUsed > *b.lastUsed; });
    return out;
}

std::shared_ptr<RecentDocumentsSearch> SimRecentDocuments::start(const RecentDocumentsQuery& query,
                                                                 Gathered gathered) {
    // A refused start shows up neither in startedCount nor in queries.
    if (refuses_) return nullptr;
    ++started_;
    queries_.push_back(query);
    auto search = std::make_shared<Search>(std::move(gathered));
    searches_.push_back(search);
    // A hanging search stays in runningCount until it is stopped or dropped.
    if (!hangs_) {
        // The index answers with what it held when the search started.
        loop_.postAfter(gatherDelay_,
                        [weak = std::weak_ptr<Search>(search), results = matches(query)]() mutable {
                            if (auto s = weak.lock()) s->deliver(std::move(results));
                        });
    }
    return search;
}

} // namespace Platform::Sim
