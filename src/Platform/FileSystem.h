#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

/// One entry of a folder listing. Dates are wall-clock seconds since 1970.
struct FolderEntry {
    std::string path;
    /// When the entry came into the folder: its birth time where the file system records one,
    /// else its modification time. Absent when the entry's dates cannot be read.
    std::optional<double> added;
    /// Last modification of the entry's content.
    std::optional<double> modified;

    bool operator==(const FolderEntry&) const = default;
};

/// The file system as the bars use it. Every call blocks and is safe from any thread; callers on
/// the main thread keep to cheap ones (`fileExists`).
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    /// The entries directly in `folder`, hidden ones (names starting with ".") left out, in the
    /// order the file system gives them. Absent when the folder is missing, is not a folder or
    /// cannot be read, so callers can tell that from an empty folder.
    virtual std::optional<std::vector<FolderEntry>> visibleEntries(const std::string& folder) const = 0;

    /// The entry called `name` directly in `folder`, as `visibleEntries` would list it: a look at one
    /// entry, for callers told which entries changed. Absent when nothing visible has that name
    /// there. This fallback lists the whole folder; file systems answer it directly.
    virtual std::optional<FolderEntry> visibleEntry(const std::string& folder,
                                                    const std::string& name) const {
        auto all = visibleEntries(folder);
        if (!all) return std::nullopt;
        const std::string path =
            !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
        for (auto& e : *all)
            if (e.path == path) return std::move(e);
        return std::nullopt;
    }

    /// How many entries `folder` holds directly, hidden ones included; absent when it cannot be read.
    virtual std::optional<std::int64_t> entryCount(const std::string& folder) const = 0;

    /// Whether something exists at `path` (a symbolic link counts when its target exists).
    virtual bool fileExists(const std::string& path) const = 0;

    /// The name a file manager shows for `path`: its last component.
    virtual std::string displayName(const std::string& path) const = 0;

    /// Moves the file or folder at `path` into the user's Trash, under a name no other trashed item
    /// has, keeping where it came from so it can be put back. Answers its path in the Trash, or
    /// none when it could not be moved (nothing there, no permission, or another volume).
    virtual std::optional<std::string> moveToTrash(const std::string& path) = 0;
    /// Whether `path` is a folder (a symbolic link counts when its target is one).
    virtual bool isDirectory(const std::string& path) const = 0;

    /// A bookmark of the file or folder at `path`, from which it can be found again after it was
    /// moved or renamed; absent when `path` cannot be read. Here a bookmark records the path and the
    /// item's device and inode.
    virtual std::optional<std::vector<std::uint8_t>> bookmark(const std::string& path) const = 0;
    /// Where the bookmarked item is now: its old path while that still holds it, else the path that now
    /// holds its inode under the same parent folders. Absent when it cannot be found.
    virtual std::optional<std::string> resolveBookmark(const std::vector<std::uint8_t>& bookmark) const = 0;
};

} // namespace Platform
