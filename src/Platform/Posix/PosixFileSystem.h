#pragma once
#include "Platform/FileSystem.h"

namespace Platform {

/// The machine's own file system, through POSIX calls and statx.
class PosixFileSystem : public FileSystem {
  public:
    /// `useBirthTime` false makes listings date entries by modification time only, as on a file
    /// system that records no birth time.
    explicit PosixFileSystem(bool useBirthTime = true) : useBirthTime_(useBirthTime) {}

    std::optional<std::vector<FolderEntry>> visibleEntries(const std::string& folder) const override;
    std::optional<FolderEntry> visibleEntry(const std::string& folder,
                                            const std::string& name) const override;
    std::optional<std::int64_t> entryCount(const std::string& folder) const override;
    bool fileExists(const std::string& path) const override;
    std::string displayName(const std::string& path) const override;
    /// Uses the freedesktop home Trash: the item goes to its "files" folder and a ".trashinfo"
    /// record with the original path and the date goes to its "info" folder.
    std::optional<std::string> moveToTrash(const std::string& path) override;
    bool isDirectory(const std::string& path) const override;
    std::optional<std::vector<std::uint8_t>> bookmark(const std::string& path) const override;
    std::optional<std::string> resolveBookmark(const std::vector<std::uint8_t>& bookmark) const override;

    static PosixFileSystem& shared();

  private:
    bool useBirthTime_;
};

} // namespace Platform
