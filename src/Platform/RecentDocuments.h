#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

/// What a recent-documents search looks for. Every field is a value the search compares with,
/// never text it interprets, so a type name taken from another app's files cannot change the query.
struct RecentDocumentsQuery {
    /// A file matches when one of these is in its content type tree (its own type and every type
    /// it conforms to).
    std::vector<std::string> contentTypes;
    /// ... and it was last used at or after this wall-clock time (seconds since 1970).
    double usedSince = 0;
    /// Only files inside this folder are looked at.
    std::string scopeFolder;
    bool operator==(const RecentDocumentsQuery&) const = default;
};

/// One result; either field is absent when the index does not know it.
struct RecentDocumentItem {
    std::optional<std::string> path;
    std::optional<double> lastUsed;
    bool operator==(const RecentDocumentItem&) const = default;
};

/// A running search. Stopping it ends it: nothing is delivered afterwards.
class RecentDocumentsSearch {
  public:
    virtual ~RecentDocumentsSearch() = default;
    virtual void stop() = 0;
};

/// The system's index of recently used documents, and the type system it indexes by. Main thread.
class RecentDocuments {
  public:
    /// The results, most recently used first.
    using Gathered = std::function<void(std::vector<RecentDocumentItem> results)>;

    virtual ~RecentDocuments() = default;

    /// Starts a search. `gathered` runs once, on the main thread after this call returned, when the
    /// index has gathered its results (perhaps never, if it hangs), unless the search was stopped
    /// first. Null when the search refuses to start; `gathered` is then never called.
    virtual std::shared_ptr<RecentDocumentsSearch> start(const RecentDocumentsQuery& query,
                                                         Gathered gathered) = 0;

    /// The identifier of the data type the type system assigns to a filename extension (without
    /// the dot); a made-up "dyn." identifier for one it does not know, none when it assigns none.
    virtual std::optional<std::string> typeForExtension(const std::string& extension) const = 0;
};

} // namespace Platform
