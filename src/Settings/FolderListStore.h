#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Defaults.h"
#include "Platform/FileSystem.h"
#include "Platform/NotificationCenter.h"
#include "Settings/BarFolder.h"
#include "Settings/FolderScope.h"

/// The folder items of the bars, kept under "barFolders": one shared list and, for displays with their
/// own, one list per display. No mirror: every read goes to the defaults domain. Every write announces
/// `didChange` with this store as the sender.
class FolderListStore {
  public:
    static constexpr const char* didChange = "com.tavrelin.app.barFoldersDidChange";
    static constexpr const char* key = "barFolders";

    /// `center` is where `didChange` is posted.
    FolderListStore(std::shared_ptr<Platform::Defaults> defaults, Platform::NotificationCenter& center,
                    std::function<bool()> showDownloads, const Platform::FileSystem& fileSystem);

    const std::shared_ptr<Platform::Defaults>& defaults() const { return defaults_; }

    /// The shared list; never stored: Downloads when `showDownloads()` says so, else empty.
    std::vector<BarFolder> sharedList() const;
    /// The display's own list, absent when it has none.
    std::optional<std::vector<BarFolder>> ownList(const std::string& displayUUID) const;
    /// The list in force for the scope: a display without its own list shows the shared list.
    std::vector<BarFolder> list(const FolderScope& scope) const;

    void set(const std::vector<BarFolder>& list, const FolderScope& scope);
    /// Adds the folder, with a bookmark, to the list in force for the scope, storing that list for the
    /// scope when it was only the fallback.
    void add(const std::string& path, const FolderScope& scope);
    /// Removes or moves the entry shown at `path`: the entry stored with that path, or else the one whose
    /// bookmark leads there now. Writes only when the list changes.
    void remove(const std::string& path, const FolderScope& scope);
    void move(const std::string& path, int offset, const FolderScope& scope);

    /// The folders a bar shows, where each is found now, each once.
    std::vector<std::string> shownPaths(const std::optional<std::string>& displayUUID, bool perDisplay) const;
    /// Where the entry's folder is now: its path while that is a folder, else where its bookmark leads.
    std::optional<std::string> locate(const BarFolder& folder) const;

  private:
    bool isStored(const FolderScope& scope) const;
    /// The stored path of the entry of `list` shown at `path`, or `path` itself.
    std::string storedPath(const std::vector<BarFolder>& list, const std::string& path) const;
    void setIfChanged(const std::vector<BarFolder>& before, const std::vector<BarFolder>& after,
                      const FolderScope& scope);

    std::shared_ptr<Platform::Defaults> defaults_;
    Platform::NotificationCenter& center_;
    std::function<bool()> showDownloads_;
    const Platform::FileSystem& fileSystem_;
};
