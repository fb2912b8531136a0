// The desktop's recently used files: any text reads as bookmarks of local absolute paths, and the
// files a folder's search answers are inside that folder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Platform/X11/XbelRecentDocuments.h"

using Platform::X11::XbelRecentDocuments;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = FuzzSupport::grown(data, size);
    const auto bookmarks = XbelRecentDocuments::parse(text);
    for (const auto& b : bookmarks) {
        FUZZ_CHECK(!b.path.empty() && b.path.front() == '/');
        FUZZ_CHECK(std::isfinite(b.lastUsed));
    }
    Platform::RecentDocumentsQuery query;
    query.contentTypes = {"text/plain", "application/octet-stream"};
    query.scopeFolder = "/home/u/Documents";
    for (const auto& item : XbelRecentDocuments::matches(bookmarks, query)) {
        FUZZ_CHECK(item.path && item.path->rfind("/home/u/Documents/", 0) == 0);
        // No way back out of the folder once inside it.
        FUZZ_CHECK(item.path->find("/../") == std::string::npos &&
                   item.path->substr(item.path->size() - std::min<std::size_t>(item.path->size(), 3)) !=
                       "/..");
    }
    return 0;
}
