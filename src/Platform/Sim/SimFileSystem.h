#pragma once
#include "Platform/FileSystem.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "Base/ObserverToken.h"

namespace Platform {

class Clock;

/// An in-memory file system for the simulated desktop: folders, files and packages with their
/// dates, folders that deny access and entries whose dates cannot be read. Paths are absolute;
/// a missing parent folder is created on the way. Safe from any thread.
class SimFileSystem final : public FileSystem {
  public:
    /// New entries are dated by `clock` unless a date is given.
    explicit SimFileSystem(const Clock& clock) : clock_(clock) {}

    void addFolder(const std::string& path);
    /// Adds or replaces a file (or package). `added` defaults to `modified`, which defaults to now.
    void addFile(const std::string& path, std::optional<double> added = std::nullopt,
                 std::optional<double> modified = std::nullopt);
    /// Removes the entry and everything under it.
    void remove(const std::string& path);
    /// A denied folder cannot be listed or counted, as when the user refused access. Its watchers hear
    /// of the change, as of a change of mode.
    void setAccessDenied(const std::string& folder, bool denied);
    /// Listing reports no dates for this entry.
    void setDatesUnreadable(const std::string& path, bool unreadable);
    /// The name a file manager shows for the entry, when it is not its file name (a desktop entry
    /// shows the name written inside it); empty for the file name again.
    void setDisplayName(const std::string& path, const std::string& name);

    /// A listing of `folder` takes `seconds` (none for 0), as one of a huge or distant folder does:
    /// the time is spent through the hook `setTimeSpender` installs, before the listing answers.
    void setListingTime(const std::string& folder, double seconds);
    /// How a slow listing spends its time, on the thread that lists (the desktop waits on its clock).
    void setTimeSpender(std::function<void(const std::string& folder, double seconds)> spend);

    /// Makes a file longer, as a download in progress does: its modification date becomes now and
    /// it keeps its place in listings. False when there is no such file.
    bool growFile(const std::string& path);

    std::optional<std::vector<FolderEntry>> visibleEntries(const std::string& folder) const override;
    std::optional<FolderEntry> visibleEntry(const std::string& folder,
                                            const std::string& name) const override;
    /// How often the whole of a folder was listed, and how often one entry was looked at, since the
    /// start: what a reader cost the file system.
    int listingCount() const { return listings_; }
    int entryLookCount() const { return entryLooks_; }
    std::optional<std::int64_t> entryCount(const std::string& folder) const override;
    bool fileExists(const std::string& path) const override;
    std::string displayName(const std::string& path) const override;
    /// Moves the entry under the Trash folder of the installed `SystemLocations`.
    std::optional<std::string> moveToTrash(const std::string& path) override;
    bool isDirectory(const std::string& path) const override;
    std::optional<std::vector<std::uint8_t>> bookmark(const std::string& path) const override;
    std::optional<std::string> resolveBookmark(const std::vector<std::uint8_t>& bookmark) const override;

    /// Called after each change with the folder concerned, `FolderChange` bits and the name of the
    /// entry concerned: an entry added, removed, changed or moved in it (write, with its name), the
    /// folder itself moved (rename) or removed (deleted), with no name. On the thread that made the
    /// change.
    using ChangeListener =
        std::function<void(const std::string& folder, uint32_t changes, const std::string& name)>;
    ObserverToken observeChanges(ChangeListener listener);

    /// Every entry directly in `folder`, hidden ones included; none when it cannot be listed.
    std::optional<std::vector<std::string>> childPaths(const std::string& folder) const;
    /// A locked entry cannot be removed, nor can a folder holding one.
    void setLocked(const std::string& path, bool locked);
    /// Whether the entry or anything under it is locked.
    bool isLocked(const std::string& path) const;

    /// Moves or renames an entry with everything under it, as the user does in a file manager; the
    /// entries keep their identity, so bookmarks follow them. False when `from` is missing or `to` is taken.
    bool move(const std::string& from, const std::string& to);

  private:
    struct Node {
        bool isFolder = false;
        double added = 0;
        double modified = 0;
        bool denied = false;
        bool datesUnreadable = false;
        bool locked = false;
        uint64_t sequence = 0;   // creation order, the order listings come in
        std::string displayName; // empty: the file name
    };

    static std::string normalized(const std::string& path);
    static std::string parentOf(const std::string& path);
    void ensureFolder(const std::string& path); // mutex held
    bool moveEntry(const std::string& from, const std::string& to);
    std::optional<std::string> trashEntry(const std::string& path);
    /// The children of a readable folder in creation order; none when it cannot be listed. Mutex held.
    std::optional<std::vector<std::pair<std::string, const Node*>>> children(const std::string& folder) const;

    /// Records a change to announce once the lock is let go. Mutex held.
    void changed(const std::string& folder, uint32_t bits, const std::string& name = {});
    /// A change in `path`'s folder, naming `path`'s entry. Mutex held.
    void changedEntry(const std::string& path);
    /// Tells the listeners what changed. Mutex not held.
    void announceChanges();

    const Clock& clock_;
    mutable std::mutex mutex_;
    struct Change {
        std::string folder;
        uint32_t bits;
        std::string name;
    };
    std::vector<Change> pendingChanges_;
    mutable std::atomic<int> listings_{0};
    mutable std::atomic<int> entryLooks_{0};
    std::mutex listenersMutex_;
    std::vector<std::pair<std::shared_ptr<ObserverLink>, ChangeListener>> listeners_;
    std::map<std::string, Node> nodes_;
    uint64_t nextSequence_ = 1;
    std::map<std::string, double> listingTimes_;
    std::function<void(const std::string&, double)> spendTime_;
};

} // namespace Platform
