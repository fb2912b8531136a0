#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/RecentDocuments.h"
#include "Platform/RunLoop.h"

namespace Platform::Sim {

/// The simulated index of recently used documents. Searches match by value: a file matches when
/// one of the asked types is in its type tree, it lies inside the scope folder and was used at or
/// after the asked time. Results are gathered after `gatherDelay` seconds on the run loop; an
/// index can refuse to start searches or hang without ever gathering.
class SimRecentDocuments final : public RecentDocuments {
  public:
    struct Document {
        std::optional<std::string> path;
        /// The file's own type first, then the types it conforms to.
        std::vector<std::string> typeTree;
        std::optional<double> lastUsed;
    };

    explicit SimRecentDocuments(RunLoop& loop);

    void addDocument(Document document);
    void clear();
    /// Extensions the type system knows; others get a "dyn." identifier.
    void setExtensionType(const std::string& extension, std::optional<std::string> type);
    void setRefusesToStart(bool refuses) { refuses_ = refuses; }
    void setGatherDelay(double seconds) { gatherDelay_ = seconds; }
    /// Searches started from now on never gather.
    void setHangs(bool hangs) { hangs_ = hangs; }

    std::shared_ptr<RecentDocumentsSearch> start(const RecentDocumentsQuery& query,
                                                 Gathered gathered) override;
    std::optional<std::string> typeForExtension(const std::string& extension) const override;

    int startedCount() const { return started_; }
    /// Searches started and neither gathered nor stopped.
    int runningCount() const;
    std::vector<RecentDocumentsQuery> queries() const { return queries_; }

  private:
    class Search;
    std::vector<RecentDocumentItem> matches(const RecentDocumentsQuery& query) const;

    RunLoop& loop_;
    std::vector<Document> documents_;
    std::map<std::string, std::optional<std::string>> extensionTypes_;
    bool refuses_ = false;
    bool hangs_ = false;
    double gatherDelay_ = 0.3;
    int started_ = 0;
    std::vector<RecentDocumentsQuery> queries_;
    std::vector<std::weak_ptr<Search>> searches_;
};

} // namespace Platform::Sim
