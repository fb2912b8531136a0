#pragma once
#include <string>
#include <vector>

#include "Platform/RecentDocuments.h"
#include "Platform/RunLoop.h"

namespace Platform::X11 {

/// One entry of the recently-used list.
struct XbelBookmark {
    std::string path;
    double lastUsed = 0;
    std::string mimeType;
    bool operator==(const XbelBookmark&) const = default;
};

/// The desktop's recently used files ("recently-used.xbel" in the user's data folder). MIME types
/// are the document type identifiers here: a file matches a type when its own MIME type is that type
/// or inherits from it.
class XbelRecentDocuments final : public RecentDocuments {
  public:
    /// The serial queue that reads and parses the list for the searches.
    static constexpr const char* queueName = "com.tavrelin.app.recent-documents";

    /// `file` empty: "$XDG_DATA_HOME/recently-used.xbel" (or under ~/.local/share).
    explicit XbelRecentDocuments(RunLoop& loop, std::string file = {});
    std::shared_ptr<RecentDocumentsSearch> start(const RecentDocumentsQuery& query,
                                                 Gathered gathered) override;
    /// The MIME type of files with this extension; none when the database knows none.
    std::optional<std::string> typeForExtension(const std::string& extension) const override;

    /// The bookmarks of a list's text (local files only).
    static std::vector<XbelBookmark> parse(const std::string& xml);
    /// The bookmarks that answer `query`, most recently used first.
    static std::vector<RecentDocumentItem> matches(const std::vector<XbelBookmark>& bookmarks,
                                                   const RecentDocumentsQuery& query);

  private:
    RunLoop& loop_;
    std::string file_;
};

} // namespace Platform::X11
