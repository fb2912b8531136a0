#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Engine/Rules/DownloadsFolder.h"
#include "Model/ShortcutEntry.h"
#include "UI/Bar/Panel/BarListKind.h"
#include "UI/Bar/Parts/BarServices.h"
#include "UI/Bar/Parts/BarStores.h"
#include "UI/Bar/PopUps/ListPanelItem.h"

class BarLooks;
class BarSet;
class DockPanel;
class IconActions;
class ShortcutNotice;
class SmallIconCache;
struct ListContent;
namespace Platform {
class FileSystem;
class FolderWatch;
struct FolderChanges;
} // namespace Platform

/// The bars' item lists: the rows of a group's, a folder's and the Shortcuts list and what a pick in
/// them does. Folders are read off the main thread, watched while a bar shows them and read ahead;
/// the Shortcuts list has its rows made ahead, an "Add Shortcut…" menu and a notice when a shortcut
/// fails. A part of the bars; main thread only.
class FolderLists {
  public:
    /// One folder's list as last read, for its pop-up.
    struct FolderRead {
        enum class State { loading, denied, ready };
        State state = State::loading;
        std::vector<DownloadsFolder::Entry> entries;
        std::vector<ListPanelItem> items;
        std::string name;
        /// For a folder of apps, the id of the app each entry is (empty for a folder among them);
        /// empty for any other folder.
        std::vector<std::string> appIDs;
        double readAt = 0; // uptime of the last completed read
        bool reading = false;
    };

    /// The rows of the Shortcuts list: one per entry that got a row, then "Add Shortcut…" where the
    /// desktop names an app of the user's shortcuts.
    struct ShortcutRows {
        std::vector<ShortcutEntry> entries;
        std::vector<ListPanelItem> items;
    };

    /// Every reference outlives the part; `stores` is read at each use and `services` names the
    /// notification centre its list stores post to.
    FolderLists(const BarServices& services, const BarStores& stores, BarSet& bars, BarLooks& looks,
                IconActions& actions);
    ~FolderLists();
    FolderLists(const FolderLists&) = delete;
    FolderLists& operator=(const FolderLists&) = delete;

    /// Follows the folder and Shortcuts lists: an edit of either updates the bars.
    void start();
    /// Stops following them and lets every folder watch go.
    void stop();

    std::optional<ListContent> listContent(const BarListKind& kind, DockPanel& panel);
    void listPicked(const BarListKind& kind, int row, DockPanel& panel);
    /// After every update of the bars: reads ahead and watches the folders they show, and makes the
    /// Shortcuts rows and choices ahead when a bar shows that list.
    void syncPrefetch();

    /// Reads only the file system and the icon cache, so it may run off the main thread.
    static ShortcutRows makeShortcutRows(const std::vector<ShortcutEntry>& entries,
                                         const Platform::FileSystem& fs, SmallIconCache& icons);
    /// What the list's entry for this app's settings does.
    void setOnOpenTavrelinSettings(std::function<void()> hook) { onOpenTavrelinSettings_ = std::move(hook); }
    /// The one notice of the bars (a failed shortcut's message, the Trash tip); none until asked for.
    ShortcutNotice* notice() const { return notice_.get(); }
    /// The notice, made on the first call; none without panels to show it in.
    ShortcutNotice* sharedNotice();

  private:
    /// The tests' way to the cached reads and watches (tests/UI/Bar/Actions/IconActionsWorld.h).
    friend struct FolderListsProbe;

    SmallIconCache& icons();
    std::pair<std::optional<std::string>, std::vector<ListPanelItem>> folderContent(const std::string& path,
                                                                                    DockPanel& panel);
    void startFolderRead(const std::string& path, double minAge);
    /// Takes a finished read in and shows it in every open list of the folder.
    void folderRead(const std::string& path, bool readable, std::vector<DownloadsFolder::Entry> entries,
                    std::vector<ListPanelItem> items, std::string name, std::vector<std::string> appIDs);
    /// Opens what row `row` stands for; with a panel, the row as that panel showed it.
    void folderPicked(const std::string& path, int row, const DockPanel* panel);
    void watch(const std::string& path);
    void folderChanged(const std::string& path, const Platform::FolderChanges& changes);
    /// Reads a queued folder again once `listsWatcherMinAge` has passed.
    void rereadSoon(const std::string& path);
    void makeShortcutRowsAhead();

    // The Shortcuts list.
    void runShortcut(const ShortcutEntry& entry, DockPanel& panel);
    void loadAppleShortcutChoices();
    void popAddShortcutMenu(DockPanel& panel, int row);
    void showNotice(const std::string& text, DockPanel& panel);

    const BarServices& services_;
    const BarStores& stores_;
    BarSet& bars_;
    BarLooks& looks_;
    IconActions& actions_;
    std::map<std::string, FolderRead> folderReads_;
    std::map<std::string, std::unique_ptr<Platform::FolderWatch>> folderWatchers_;
    /// Folders that changed while being read or right after: read again once that is done.
    std::set<std::string> folderRereadQueued_;
    /// What a folder's watch told since its last read began: the entries to look at again, or that
    /// only a look at the whole folder will do.
    struct FolderChangesSeen {
        std::set<std::string> names;
        bool whole = false;
    };
    std::map<std::string, FolderChangesSeen> folderChangesSeen_;
    /// The entries of each watched folder, kept between its reads so a read looks only at what its
    /// watch named. Only while a watch that was in force when the folder was last read whole follows
    /// it; a read in flight holds the index alone.
    std::map<std::string, std::shared_ptr<DownloadsFolder::Index>> folderIndexes_;
    /// What each panel's open folder list shows, by panel and folder: picks resolve against it.
    std::map<std::pair<const DockPanel*, std::string>, FolderRead> shownFolderLists_;
    std::optional<ShortcutRows> shortcutRows_;
    bool makingShortcutRows_ = false;
    std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> appleShortcutChoices_;
    bool loadingAppleShortcutChoices_ = false;
    /// Small icons of the list rows; made on first use, shared with the reads off the main thread.
    std::shared_ptr<SmallIconCache> icons_;
    std::unique_ptr<ShortcutNotice> notice_;
    std::function<void()> onOpenTavrelinSettings_;
    std::optional<Platform::ObserverToken> folderObserver_;
    std::optional<Platform::ObserverToken> shortcutObserver_;
    /// Delayed calls, reads and menu items hold this weakly and do nothing once the part is gone.
    Platform::Lifetime<FolderLists> life_{this};
};
