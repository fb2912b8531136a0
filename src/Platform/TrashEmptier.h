#pragma once
#include <string>
#include <vector>

namespace Platform {

/// How emptying the Trash went.
struct TrashEmptyResult {
    /// Every item was removed.
    bool done = false;
    /// Items that could not be removed (paths in the Trash), and why the Trash could not be
    /// emptied at all when it could not be read (then the Trash folder itself).
    std::vector<std::string> failedItems;
    bool operator==(const TrashEmptyResult&) const = default;
};

/// Empties the user's Trash for good. Only what lies inside the Trash is removed: a symbolic
/// link is removed itself, never followed, and nothing on another device is touched. Blocks;
/// call it off the main thread.
class TrashEmptier {
  public:
    virtual ~TrashEmptier() = default;
    virtual TrashEmptyResult emptyTrash() = 0;
};

} // namespace Platform
