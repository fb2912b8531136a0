// The item list pop-ups: group members, folder contents read off the main thread, and the routing
// of the Shortcuts list; picks in all three.
#include <algorithm>
#include <map>

#include "Engine/Icons/SmallIconCache.h"
#include "Engine/Rules/DownloadsFolder.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Platform/AppBundles.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderWatcher.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/SystemLocations.h"
#include "Settings/FolderListStore.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Panel/ShortcutNotice.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarSet.h"

namespace {

constexpr int listsFolderLimit = 20;
constexpr double listsIconPoints = 24;
constexpr double listsIconScale = 2;
constexpr double listsRequestMinAge = 1.0;
constexpr double listsPrefetchMinAge = 30.0;
constexpr double listsWatcherMinAge = 0.5;
// More names than this waiting for a look: the whole folder is read at once, in one listing.
constexpr size_t listsMostNamesSeen = 2048;

ListPanelItem listsRow(std::string title, Platform::ImageRef icon) {
    ListPanelItem item;
    item.title = std::move(title);
    item.icon = std::move(icon);
    return item;
}

/// The result of one background read of a folder.
struct ListsFolderResult {
    std::optional<std::vector<DownloadsFolder::Entry>> entries;
    std::vector<ListPanelItem> items;
    std::string name;
    std::vector<std::string> appIDs;
};

/// What a read needs of the platform beyond the folder.
struct ListsReadPlaces {
    std::string fileManagerApp;
    std::vector<std::string> applicationFolders;
    std::string appBundleExtension;
};

/// Whether `path` is one of the system's folders of apps, or a folder inside one.
bool listsIsAppFolder(const std::string& path, const ListsReadPlaces& places) {
    return std::any_of(places.applicationFolders.begin(), places.applicationFolders.end(),
                       [&](const std::string& folder) {
                           return !folder.empty() && (path == folder || path.starts_with(folder + "/"));
                       });
}

/// An app of a folder of apps: its id and the name it gives itself.
struct ListsApp {
    std::string id, name;
};

/// The entry at `path` of a folder of apps as one of its apps; none when it is not an app that lists
/// of apps show.
std::optional<ListsApp> listsAppAt(const Platform::AppBundles& bundles, const std::string& path,
                                   const std::string& extension) {
    if (extension.empty() || !path.ends_with(extension) || !bundles.isListedApp(path)) return std::nullopt;
    const auto info = bundles.infoDictionary(path);
    if (!info) return std::nullopt;
    const auto text = [&](const char* key) {
        const auto it = info->find(key);
        const std::string* value = it == info->end() ? nullptr : it->second.asString();
        return value ? *value : std::string();
    };
    ListsApp app{text("CFBundleIdentifier"), text("CFBundleDisplayName")};
    if (app.name.empty()) app.name = text("CFBundleName");
    if (app.id.empty() || app.name.empty()) return std::nullopt;
    return app;
}

/// Reads the folder into `index`: the whole of it, or with `names` only those entries again.
ListsFolderResult listsReadFolder(const Platform::FileSystem& fs, const Platform::AppBundles& bundles,
                                  SmallIconCache& icons, const std::string& path,
                                  const ListsReadPlaces& places, const Platform::DesktopWords& words,
                                  DownloadsFolder::Index& index,
                                  const std::optional<std::vector<std::string>>& names) {
    ListsFolderResult r;
    bool readable = true;
    if (names)
        index.update(fs, path, *names);
    else
        readable = index.readAll(fs, path);
    // A folder of apps shows its apps as apps (a system's folder is trusted to name them) and the
    // folders among them; the caches and indexes kept beside them are no one's items.
    std::map<std::string, ListsApp> apps;
    const bool appFolder = listsIsAppFolder(path, places);
    const auto keep = [&](const DownloadsFolder::Entry& e) {
        if (auto app = listsAppAt(bundles, e.path, places.appBundleExtension)) {
            apps.emplace(e.path, std::move(*app));
            return true;
        }
        return !e.path.ends_with(places.appBundleExtension) && fs.isDirectory(e.path);
    };
    if (readable)
        r.entries = appFolder ? index.newest(listsFolderLimit, keep) : index.newest(listsFolderLimit);
    r.name = fs.displayName(path);
    if (r.entries) {
        for (const auto& e : *r.entries) {
            const auto app = apps.find(e.path);
            if (appFolder) r.appIDs.push_back(app == apps.end() ? std::string() : app->second.id);
            // Elsewhere by file name, never a name the file gives itself (a desktop entry's): a
            // download must not pose as another document.
            r.items.push_back(
                listsRow(app != apps.end() ? app->second.name : e.path.substr(e.path.rfind('/') + 1),
                         icons.image(e.path, listsIconPoints, listsIconScale)));
        }
        r.items.push_back(listsRow(words.text(Platform::Phrase::openInFileManager),
                                   icons.image(places.fileManagerApp, listsIconPoints, listsIconScale)));
    } else {
        r.items.push_back(listsRow(words.text(Platform::Phrase::folderUnreadable, {{"name", r.name}}),
                                   icons.image(path, listsIconPoints, listsIconScale)));
    }
    return r;
}

std::vector<DockPanel*> listsPanelsShowing(const BarSet& bars, const BarListKind& kind) {
    std::vector<DockPanel*> panels;
    bars.forEach([&](uint32_t, Bar& bar) {
        if (bar.panel && bar.panel->shownList() == kind) panels.push_back(bar.panel.get());
    });
    return panels;
}

} // namespace

FolderLists::FolderLists(const BarServices& services, const BarStores& stores, BarSet& bars, BarLooks& looks,
                         IconActions& actions)
    : services_(services), stores_(stores), bars_(bars), looks_(looks), actions_(actions) {}

FolderLists::~FolderLists() = default;

void FolderLists::start() {
    const auto weak = life_.weak();
    auto& center = *services_.notifications;
    if (!folderObserver_)
        folderObserver_ =
            center.observe(FolderListStore::didChange, stores_.folders.get(), [weak](const auto&) {
                if (auto* self = weak.get()) self->looks_.lookNow();
            });
    if (!shortcutObserver_)
        shortcutObserver_ =
            center.observe(ShortcutsListStore::didChange, stores_.shortcuts.get(), [weak](const auto&) {
                auto* self = weak.get();
                if (!self) return;
                self->shortcutRows_.reset();
                self->looks_.lookNow();
            });
}

void FolderLists::stop() {
    folderObserver_.reset();
    shortcutObserver_.reset();
    folderWatchers_.clear();
    folderIndexes_.clear();
    folderChangesSeen_.clear();
}

SmallIconCache& FolderLists::icons() {
    if (!icons_) icons_ = services_.smallIcons;
    return *icons_;
}

std::optional<ListContent> FolderLists::listContent(const BarListKind& kind, DockPanel& panel) {
    switch (kind.kind) {
    case BarListKind::Kind::group:
        for (const auto& item : panel.model().pinned()) {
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
        if (!shortcutRows_)
            shortcutRows_ = makeShortcutRows(stores_.shortcuts->entries(), *services_.fileSystem, icons());
        return ListContent{std::string("Shortcuts"), shortcutRows_->items};
    }
    return std::nullopt;
}

std::pair<std::optional<std::string>, std::vector<ListPanelItem>>
FolderLists::folderContent(const std::string& path, DockPanel& panel) {
    startFolderRead(path, listsRequestMinAge);
    const auto key = std::make_pair(static_cast<const DockPanel*>(&panel), path);
    const auto it = folderReads_.find(path);
    if (it != folderReads_.end() && it->second.state != FolderRead::State::loading &&
        !it->second.items.empty()) {
        // A pick resolves its row against exactly what this panel shows now.
        shownFolderLists_[key] = it->second;
        return {it->second.name, it->second.items};
    }
    shownFolderLists_.erase(key);
    return {services_.fileSystem->displayName(path),
            {listsRow("Loading…", icons().image(path, listsIconPoints, listsIconScale))}};
}

void FolderLists::startFolderRead(const std::string& path, double minAge) {
    FolderRead& record = folderReads_[path];
    const auto& services = services_;
    const double now = services.clock->uptime();
    if (record.reading || !(now - record.readAt > minAge)) return;
    record.reading = true;
    // A watched folder read whole once is read again only where its watch said it changed; a list
    // that was never shown whole is read whole.
    std::optional<std::vector<std::string>> names;
    std::shared_ptr<DownloadsFolder::Index> index;
    FolderChangesSeen seen;
    if (auto node = folderChangesSeen_.extract(path)) seen = std::move(node.mapped());
    if (folderWatchers_.count(path)) {
        auto& kept = folderIndexes_[path];
        if (kept && !seen.whole && record.state != FolderRead::State::loading)
            names.emplace(seen.names.begin(), seen.names.end());
        else
            kept = std::make_shared<DownloadsFolder::Index>();
        index = kept;
    } else {
        index = std::make_shared<DownloadsFolder::Index>();
    }
    const auto weak = life_.weak();
    const auto* fs = services.fileSystem;
    auto rowIcons = (this->icons(), icons_);
    auto* loop = services.loop;
    const auto table = Platform::SystemLocations::current();
    const ListsReadPlaces places{table.fileManagerApp, table.applicationFolders, table.appBundleExtension};
    const Platform::DesktopWords words = services.desktop->words();
    const Platform::AppBundles* bundles = &services.desktop->appBundles();
    loop->global([=] {
        auto result = listsReadFolder(*fs, *bundles, *rowIcons, path, places, words, *index, names);
        loop->post([weak, path, index, result = std::move(result)]() mutable {
            auto* self = weak.get();
            if (!self) return;
            const bool readable = result.entries.has_value();
            // An index of a folder that could not be listed holds nothing to build on.
            if (const auto kept = self->folderIndexes_.find(path);
                !readable && kept != self->folderIndexes_.end() && kept->second == index)
                self->folderIndexes_.erase(kept);
            self->folderRead(path, readable,
                             std::move(result.entries).value_or(std::vector<DownloadsFolder::Entry>{}),
                             std::move(result.items), std::move(result.name), std::move(result.appIDs));
        });
    });
}

void FolderLists::folderRead(const std::string& path, bool readable,
                             std::vector<DownloadsFolder::Entry> entries, std::vector<ListPanelItem> items,
                             std::string name, std::vector<std::string> appIDs) {
    FolderRead& rec = folderReads_[path];
    const FolderRead old = rec;
    rec.state = readable ? FolderRead::State::ready : FolderRead::State::denied;
    rec.entries = std::move(entries);
    rec.items = std::move(items);
    rec.name = std::move(name);
    rec.appIDs = std::move(appIDs);
    rec.readAt = services_.clock->uptime();
    rec.reading = false;
    // Work done off the window list's beat: what it left is given back once things are quiet.
    looks_.noteWork();
    const bool changed = rec.state != old.state || rec.entries != old.entries || rec.appIDs != old.appIDs;
    if (folderRereadQueued_.count(path) > 0) {
        // A change arrived while this read ran: look once more a short while on, so a folder written
        // to without pause (a download growing) is read once per while, not once per write. The
        // path stays queued meanwhile, so further changes wait for the same look.
        rereadSoon(path);
    }
    if (!changed) return;
    // Every open list of this folder shows the new rows, whichever read brought them.
    const BarListKind kind = BarListKind::folder(path);
    for (DockPanel* p : listsPanelsShowing(bars_, kind))
        p->showList(kind);
}

void FolderLists::listPicked(const BarListKind& kind, int row, DockPanel& panel) {
    switch (kind.kind) {
    case BarListKind::Kind::folder:
        folderPicked(kind.text, row, &panel);
        return;
    case BarListKind::Kind::shortcuts: {
        if (!shortcutRows_ || row < 0) return;
        const auto count = static_cast<int>(shortcutRows_->entries.size());
        if (row == count && shortcutRows_->items.size() > shortcutRows_->entries.size())
            popAddShortcutMenu(panel, row);
        else if (row < count)
            runShortcut(shortcutRows_->entries[static_cast<std::size_t>(row)], panel);
        return;
    }
    case BarListKind::Kind::group:
        for (const auto& item : panel.model().pinned()) {
            if (item.bundleID != kind.text) continue;
            if (row < 0 || row >= static_cast<int>(item.members.size())) return;
            const PinnedBarApp member = item.members[static_cast<std::size_t>(row)];
            IconActions& actions = actions_;
            if (!member.pid)
                actions.launchApp(member.url, member.bundleID);
            else if (member.isHidden)
                actions.unhideApp(*member.pid, panel.displayID());
            else
                actions.handleClick(panel, *member.pid, true);
            return;
        }
        return;
    }
}

void FolderLists::folderPicked(const std::string& path, int row, const DockPanel* panel) {
    const FolderRead* record = nullptr;
    if (panel) {
        const auto shown = shownFolderLists_.find({panel, path});
        if (shown != shownFolderLists_.end()) record = &shown->second;
    }
    if (!record) {
        const auto it = folderReads_.find(path);
        if (it == folderReads_.end()) return;
        record = &it->second;
    }
    IconActions& actions = actions_;
    switch (record->state) {
    case FolderRead::State::loading:
        return;
    case FolderRead::State::denied:
        actions.openItems({path}, std::nullopt);
        return;
    case FolderRead::State::ready: {
        const auto count = static_cast<int>(record->entries.size());
        const auto i = static_cast<std::size_t>(row);
        // An app of a folder of apps starts. Anything else is opened as a document by its default
        // app: an entry that is a script or a launcher is shown, never run.
        if (row >= 0 && row < count && i < record->appIDs.size() && !record->appIDs[i].empty())
            actions.launchApp(record->entries[i].path, record->appIDs[i]);
        else if (row >= 0 && row < count)
            actions.openItems({record->entries[i].path}, std::nullopt);
        else if (row == count)
            actions.openItems({path}, std::nullopt);
        return;
    }
    }
}

void FolderLists::syncPrefetch() {
    std::set<std::string> wanted;
    bool showsShortcuts = false;
    bars_.forEach([&](uint32_t, const Bar& bar) {
        if (!bar.panel) return;
        for (const auto& a : bar.panel->model().accessories()) {
            if (a.kind == BarAccessory::Kind::folder) wanted.insert(a.path);
            if (a.kind == BarAccessory::Kind::shortcuts) showsShortcuts = true;
        }
    });
    if (showsShortcuts && !appleShortcutChoices_) loadAppleShortcutChoices();
    if (showsShortcuts && !shortcutRows_ && !makingShortcutRows_) makeShortcutRowsAhead();
    for (auto it = folderWatchers_.begin(); it != folderWatchers_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        // Unwatched, the folder's kept entries would go stale.
        folderIndexes_.erase(it->first);
        folderChangesSeen_.erase(it->first);
        it = folderWatchers_.erase(it);
    }
    for (auto it = shownFolderLists_.begin(); it != shownFolderLists_.end();)
        it = wanted.count(it->first.second) ? std::next(it) : shownFolderLists_.erase(it);
    for (const auto& path : wanted) {
        // Watched first: a read that starts under the watch can be followed by reads of what it names.
        if (!folderWatchers_.count(path)) watch(path);
        startFolderRead(path, listsPrefetchMinAge);
    }
}

void FolderLists::makeShortcutRowsAhead() {
    makingShortcutRows_ = true;
    const auto entries = stores_.shortcuts->entries();
    const auto weak = life_.weak();
    const auto* fs = services_.fileSystem;
    auto rowIcons = (this->icons(), icons_);
    auto* loop = services_.loop;
    loop->global([=] {
        auto rows = makeShortcutRows(entries, *fs, *rowIcons);
        loop->post([weak, entries, rows = std::move(rows)] {
            auto* self = weak.get();
            if (!self) return;
            self->makingShortcutRows_ = false;
            // A list edited meanwhile leaves the cache empty, to be built on the next request.
            if (self->stores_.shortcuts->entries() == entries) self->shortcutRows_ = rows;
        });
    });
}

void FolderLists::watch(const std::string& path) {
    const auto weak = life_.weak();
    auto watch = services_.desktop->folderWatcher().watch(
        path, Platform::FolderWatcher::OnNamedChange([weak, path](const Platform::FolderChanges& changes) {
            if (auto* self = weak.get()) self->folderChanged(path, changes);
        }));
    // A folder that cannot be watched now is tried again after the next update.
    if (watch) folderWatchers_[path] = std::move(watch);
}

void FolderLists::folderChanged(const std::string& path, const Platform::FolderChanges& changes) {
    FolderChangesSeen& seen = folderChangesSeen_[path];
    if (changes.bits & (Platform::FolderChange::deleted | Platform::FolderChange::rename)) {
        // The watch has ended: nothing will say what changes from now on. It is let go once its report
        // is done, so the next update watches the folder anew, and no read builds on it meanwhile.
        folderIndexes_.erase(path);
        seen.whole = true;
        const auto found = folderWatchers_.find(path);
        const Platform::FolderWatch* ended = found == folderWatchers_.end() ? nullptr : found->second.get();
        services_.loop->post([weak = life_.weak(), path, ended] {
            auto* self = weak.get();
            if (!self) return;
            const auto it = self->folderWatchers_.find(path);
            if (it == self->folderWatchers_.end() || it->second.get() != ended) return;
            self->folderWatchers_.erase(it);
            self->folderIndexes_.erase(path);
        });
    } else if (changes.whole) {
        seen.whole = true;
    } else if (!seen.whole) {
        seen.names.insert(changes.names.begin(), changes.names.end());
        if (seen.names.size() > listsMostNamesSeen) seen.whole = true;
    }
    if (seen.whole) seen.names.clear();
    const FolderRead& rec = folderReads_[path];
    const auto& services = services_;
    if (rec.reading || !(services.clock->uptime() - rec.readAt > listsWatcherMinAge)) {
        // Too soon after the last read, or while one runs: the change is not dropped but looked at
        // once that read is done.
        if (rec.reading) {
            folderRereadQueued_.insert(path);
        } else if (folderRereadQueued_.insert(path).second) {
            rereadSoon(path);
        }
        return;
    }
    startFolderRead(path, listsWatcherMinAge);
}

void FolderLists::rereadSoon(const std::string& path) {
    const auto weak = life_.weak();
    services_.loop->postAfter(listsWatcherMinAge, [weak, path] {
        auto* self = weak.get();
        // A read started meanwhile (a list asked for) looks again itself once it is done.
        if (!self) return;
        if (const auto it = self->folderReads_.find(path);
            it != self->folderReads_.end() && it->second.reading)
            return;
        if (self->folderRereadQueued_.erase(path) > 0) self->startFolderRead(path, -1);
    });
}
