// The item list pop-ups: group members, folder contents read off the main thread, and the routing
// of the Shortcuts list; picks in all three.
#include "Engine/Icons/SmallIconCache.h"
#include "Engine/Rules/DownloadsFolder.h"
#include "Platform/AppBundles.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderWatcher.h"
#include "Platform/SystemLocations.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Bar/Bar.h"
#include "UI/Bar/BarModel.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/DockPanel.h"

namespace {

// Counts folder entries only; the row that opens the folder itself comes on top, so a full list
// has 21 rows.
constexpr int listsFolderLimit = 20;
constexpr double listsIconPoints = 24;
constexpr double listsIconScale = 2;
// Seconds since the last finished read before another may start. Opening a list wants fresh
// contents, the prefetch settles for much older ones, and the watcher's value keeps a burst of
// changes from causing a read each.
constexpr double listsRequestMinAge = 1.0;
constexpr double listsPrefetchMinAge = 30.0;
constexpr double listsWatcherMinAge = 0.5;

// Creates the cache on first use. It is shared so that a background job can hold it while it
// works; such a job gets its own reference and never calls this.
SmallIconCache& listsIcons(BarController& c) {
    if (!c.smallIcons) {
        Platform::AppBundles* bundles = &c.services().desktop->appBundles();
        c.smallIcons = std::make_shared<SmallIconCache>(
            [bundles](const std::string& path) { return bundles->fileIcon(path); });
    }
    return *c.smallIcons;
}

ListPanelItem listsRow(std::string title, Platform::ImageRef icon) {
    ListPanelItem item;
    item.title = std::move(title);
    item.icon = std::move(icon);
    return item;
}

/// The result of one background read of a folder.
struct ListsFolderResult {
    // No value means the folder could not be read; an empty list means it was read and holds
    // nothing.
    std::optional<std::vector<DownloadsFolder::Entry>> entries;
    // One row more than the entries after a good read, the last one opening the folder. After a
    // failed read there is a single row saying so. folderPicked relies on both shapes.
    std::vector<ListPanelItem> items;
    std::string name;
};

// Runs off the main thread, so it works only from its arguments and touches no controller state.
ListsFolderResult listsReadFolder(const Platform::FileSystem& fs, SmallIconCache& icons,
                                  const std::string& path, const std::string& fileManagerApp,
                                  const Platform::DesktopWords& words) {
    ListsFolderResult r;
    r.entries = DownloadsFolder::list(fs, path, listsFolderLimit);
    r.name = fs.displayName(path);
    if (r.entries) {
        for (const auto& e : *r.entries)
            r.items.push_back(
                listsRow(fs.displayName(e.path), icons.image(e.path, listsIconPoints, listsIconScale)));
        r.items.push_back(listsRow(words.text(Platform::Phrase::openInFileManager),
                                   icons.image(fileManagerApp, listsIconPoints, listsIconScale)));
    } else {
        r.items.push_back(listsRow(words.text(Platform::Phrase::folderUnreadable, {{"name", r.name}}),
                                   icons.image(path, listsIconPoints, listsIconScale)));
    }
    return r;
}

// Gathers the panels first, so that the caller changes them only after the walk over the bars has
// ended.
std::vector<DockPanel*> listsPanelsShowing(BarController& c, const BarListKind& kind) {
    std::vector<DockPanel*> panels;
    c.bars().forEach([&](uint32_t, Bar& bar) {
        if (bar.panel && bar.panel->shownList() == kind) panels.push_back(bar.panel.get());
    });
    return panels;
}

} // namespace

// Builds the rows in the order listPicked later indexes them, so the two must change together. No
// value means the group is no longer pinned.
std::optional<ListContent> BarController::listContent(const BarListKind& kind, DockPanel& panel) {
    switch (kind.kind) {
    case BarListKind::Kind::group:
        for (const auto& item : panel.model().pinned()) {
            // For a group, bundleID holds the group's key, the same text the list kind carries.
            if (item.bundleID != kind.text || !item.groupID) continue;
            ListContent content;
            content.title = item.name;
            for (const auto& member : item.members) {
                ListPanelItem row = listsRow(member.name, member.icon);
                row.showsDot = member.showsDot;
                row.canDrag = true;
                content.items.push_back(std::move(row));
            }
            return content;
        }
        return std::nullopt;
    case BarListKind::Kind::folder: {
        auto [title, items] = folderContent(kind.text, panel);
        return ListContent{std::move(title), std::move(items)};
    }
    case BarListKind::Kind::shortcuts:
        // Normally filled ahead by syncFolderPrefetch; a list opened before that is done builds
        // its rows right here.
        if (!shortcutRows)
            shortcutRows =
                makeShortcutRows(shortcutStore().entries(), *services().fileSystem, listsIcons(*this));
        return ListContent{std::string("Shortcuts"), shortcutRows->items};
    }
    return std::nullopt;
}

std::pair<std::optional<std::string>, std::vector<ListPanelItem>>
BarController::folderContent(const std::string& path, DockPanel& panel) {
    // Starting a read leaves the record's state and rows alone, so an earlier result goes on
    // showing while a newer read runs. The loading row appears only before the first result.
    startFolderRead(path, &panel, listsRequestMinAge);
    const auto key = std::make_pair(static_cast<const DockPanel*>(&panel), path);
    const auto it = folderReads.find(path);
    if (it != folderReads.end() && it->second.state != FolderRead::State::loading &&
        !it->second.items.empty()) {
        // A pick resolves its row against exactly what this panel shows now.
        shownFolderLists[key] = it->second;
        return {it->second.name, it->second.items};
    }
    // With no rows shown there is nothing to hold a pick to, so an older snapshot must not answer
    // for this panel.
    shownFolderLists.erase(key);
    return {services().fileSystem->displayName(path),
            {listsRow("Loading…", listsIcons(*this).image(path, listsIconPoints, listsIconScale))}};
}

void BarController::startFolderRead(const std::string& path, DockPanel*, double minAge) {
    FolderRead& record = folderReads[path];
    const double now = services().clock->uptime();
    // One read per folder at a time, and none while the last is young enough. With a last read at
    // 80, a time of 100 and a minimum of 30, the age of 20 is too small. A minimum of -1 always
    // passes, which is how a read is forced.
    if (record.reading || !(now - record.readAt > minAge)) return;
    record.reading = true;
    const BarListKind kind = BarListKind::folder(path);
    const auto weak = life().weak();
    const auto* fs = services().fileSystem;
    // The call is made for its side effect: it creates the cache if needed, and then the shared
    // pointer is copied for the job.
    auto icons = (listsIcons(*this), smallIcons);
    auto* loop = services().loop;
    const std::string fileManagerApp = Platform::SystemLocations::current().fileManagerApp;
    const Platform::DesktopWords words = services().desktop->words();
    // The job gets copies and service pointers, so those services have to outlive it. The
    // controller is reached only back on the loop, through the weak reference.
    loop->global([=] {
        auto result = listsReadFolder(*fs, *icons, path, fileManagerApp, words);
        loop->post([weak, kind, path, result = std::move(result)] {
            auto* self = weak.get();
            if (!self) return;
            BarController& c = *self;
            FolderRead& rec = c.folderReads[path];
            const FolderRead old = rec;
            rec.state = result.entries ? FolderRead::State::ready : FolderRead::State::denied;
            rec.entries = result.entries.value_or(std::vector<DownloadsFolder::Entry>{});
            rec.items = result.items;
            rec.name = result.name;
            // The age counts from the end of the read, so a slow folder is not due again the
            // moment it arrives.
            rec.readAt = c.services().clock->uptime();
            // Has to be cleared before the forced read below, which would otherwise return at
            // once.
            rec.reading = false;
            // Compares the state and the entries only; a new display name or icon alone does not
            // refresh an open list.
            const bool changed = rec.state != old.state || rec.entries != old.entries;
            if (c.folderRereadQueued.erase(path) > 0) {
                // A change arrived while this read ran: look once more.
                c.startFolderRead(path, nullptr, -1);
            }
            if (!changed) return;
            // Every open list of this folder shows the new rows, whichever read brought them.
            for (DockPanel* p : listsPanelsShowing(c, kind))
                p->showList(kind);
        });
    });
}

void BarController::listPicked(const BarListKind& kind, int row, DockPanel& panel) {
    switch (kind.kind) {
    case BarListKind::Kind::folder:
        folderPicked(kind.text, row, &panel);
        return;
    case BarListKind::Kind::shortcuts: {
        if (!shortcutRows || row < 0) return;
        const auto count = static_cast<int>(shortcutRows->entries.size());
        // The row after the last entry opens the menu for adding one. With three entries, rows 0
        // to 2 run a shortcut, row 3 opens the menu and higher rows do nothing.
        if (row == count)
            popAddShortcutMenu(panel, row);
        else if (row < count)
            runShortcut(shortcutRows->entries[static_cast<std::size_t>(row)], panel);
        return;
    }
    case BarListKind::Kind::group:
        for (const auto& item : panel.model().pinned()) {
            if (item.bundleID != kind.text) continue;
            if (row < 0 || row >= static_cast<int>(item.members.size())) return;
            // A copy, so the member stays valid if the action below replaces the pinned list.
            const PinnedBarApp member = item.members[static_cast<std::size_t>(row)];
            // Without a process the app is launched, a hidden one is brought back on this bar's
            // display, and any other is treated as a click on its icon.
            if (!member.pid)
                launchApp(member.url, member.bundleID);
            else if (member.isHidden)
                unhideApp(*member.pid, panel.displayID());
            else
                handleClick(panel, *member.pid, true);
            return;
        }
        return;
    }
}

// Prefers the snapshot of what this panel shows, since the folder may have been read again after
// the rows were drawn and the same row could then be another file. Without a panel or a snapshot
// the latest read is used.
void BarController::folderPicked(const std::string& path, int row, const DockPanel* panel) {
    const FolderRead* record = nullptr;
    if (panel) {
        const auto shown = shownFolderLists.find({panel, path});
        if (shown != shownFolderLists.end()) record = &shown->second;
    }
    if (!record) {
        const auto it = folderReads.find(path);
        if (it == folderReads.end()) return;
        record = &it->second;
    }
    switch (record->state) {
    case FolderRead::State::loading:
        return;
    // The only row here is the notice, so any pick opens the folder itself.
    case FolderRead::State::denied:
        openItems({path}, std::nullopt);
        return;
    case FolderRead::State::ready: {
        // The row equal to the count is the one that opens the folder: with 20 entries that is row
        // 20. A negative or higher row does nothing.
        const auto count = static_cast<int>(record->entries.size());
        // Opened as a document by its default app: an entry that is a script or a launcher is shown,
        // never run.
        if (row >= 0 && row < count)
            openItems({record->entries[static_cast<std::size_t>(row)].path}, std::nullopt);
        else if (row == count)
            openItems({path}, std::nullopt);
        return;
    }
    }
}

// Works out from the accessories on all bars which folders and shortcuts are needed, then prepares
// them before a list is opened. A folder on two bars is in the set once, so it gets one read and
// one watcher.
void BarController::syncFolderPrefetch() {
    std::set<std::string> wanted;
    bool showsShortcuts = false;
    bars_.forEach([&](uint32_t, const Bar& bar) {
        if (!bar.panel) return;
        for (const auto& a : bar.panel->model().accessories()) {
            if (a.kind == BarAccessory::Kind::folder) wanted.insert(a.path);
            if (a.kind == BarAccessory::Kind::shortcuts) showsShortcuts = true;
        }
    });
    if (showsShortcuts && !appleShortcutChoices) loadAppleShortcutChoices();
    if (showsShortcuts && !shortcutRows && !makingShortcutItems) {
        // Keeps a second update from starting the same work while the first is still running.
        makingShortcutItems = true;
        // Kept beside the job so that its result can be checked against the store when it comes
        // back.
        const auto entries = shortcutStore().entries();
        const auto weak = life().weak();
        const auto* fs = services().fileSystem;
        auto icons = (listsIcons(*this), smallIcons);
        auto* loop = services().loop;
        loop->global([=] {
            auto rows = makeShortcutRows(entries, *fs, *icons);
            loop->post([weak, entries, rows = std::move(rows)] {
                auto* self = weak.get();
                if (!self) return;
                BarController& c = *self;
                // Cleared even if the rows are then thrown away, or no later update could build
                // them.
                c.makingShortcutItems = false;
                // A list edited meanwhile leaves the cache empty, to be built on the next request.
                if (c.shortcutStore().entries() == entries) c.shortcutRows = rows;
            });
        });
    }
    // Watchers and snapshots of folders no longer on any bar are dropped. The read records are not
    // pruned here, so a folder put back on a bar has its last result at once.
    for (auto it = folderWatchers.begin(); it != folderWatchers.end();)
        it = wanted.count(it->first) ? std::next(it) : folderWatchers.erase(it);
    for (auto it = shownFolderLists.begin(); it != shownFolderLists.end();)
        it = wanted.count(it->first.second) ? std::next(it) : shownFolderLists.erase(it);
    for (const auto& path : wanted) {
        startFolderRead(path, nullptr, listsPrefetchMinAge);
        // An existing watcher is kept, so repeated updates do not set it up again.
        if (folderWatchers.count(path)) continue;
        const auto weak = life().weak();
        auto watch = services().desktop->folderWatcher().watch(path, [weak, path](uint32_t) {
            auto* self = weak.get();
            if (!self) return;
            BarController& c = *self;
            const FolderRead& rec = c.folderReads[path];
            if (rec.reading || !(c.services().clock->uptime() - rec.readAt > listsWatcherMinAge)) {
                // Too soon after the last read, or while one runs: the change is not dropped but
                // looked at once that read is done.
                if (rec.reading) {
                    // Picked up when the running read finishes, which then starts one more however
                    // many changes came in.
                    c.folderRereadQueued.insert(path);
                } else if (c.folderRereadQueued.insert(path).second) {
                    // Only the first change of a burst sets the timer; ten changes within half a
                    // second lead to one read.
                    c.services().loop->postAfter(listsWatcherMinAge, [weak, path] {
                        auto* again = weak.get();
                        // If a read finished in the meantime and already took the mark, the timer
                        // has nothing left to do.
                        if (again && again->folderRereadQueued.erase(path) > 0)
                            again->startFolderRead(path, nullptr, -1);
                    });
                }
                return;
            }
            c.startFolderRead(path, nullptr, listsWatcherMinAge);
        });
        // A folder that cannot be watched now is tried again after the next update.
        if (watch) folderWatchers[path] = std::shared_ptr<Platform::FolderWatch>(std::move(watch));
    }
}
