/*
 * Keeps a whole file tree in one sorted map from normalized path to Node, so a folder's contents
 * are the keys that begin with its path and a slash. Edits that listeners hear of take two steps:
 * under mutex_ they change nodes_ and queue Change records, then, with the lock released,
 * announceChanges hands the queue to the listeners. Folder listings go through children, which
 * expects the lock to be held. A node's sequence number is its identity: it orders listings,
 * survives a move and is what a bookmark looks for.
 */
#include "Platform/Sim/SimFileSystem.h"

#include "Platform/Clock.h"
#include "Platform/FolderWatcher.h"
#include "Platform/SystemLocations.h"

#include <algorithm>

namespace Platform {

// Squeezes runs of slashes into one and drops trailing ones: "//a//b/" becomes "/a/b", while "/"
// and the empty string stay as they are. Map keys need this form because lookups compare plain
// strings. Parts such as ".." are not resolved.
std::string SimFileSystem::normalized(const std::string& path) {
    std::string p;
    for (char c : path)
        if (!(c == '/' && !p.empty() && p.back() == '/')) p.push_back(c);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// "/a/b" gives "/a", "/a" gives "/", and a path without a slash gives an empty string, which ends
// the recursion in ensureFolder.
std::string SimFileSystem::parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates missing ancestors first, so a parent gets a lower sequence than its child. With nothing
// there yet, "/a/b" queues a change in "/" naming "a", then one in "/a" naming "b". The path must
// already be normalized.
void SimFileSystem::ensureFolder(const std::string& path) {
    if (path.empty() || path == "/" || nodes_.count(path)) return;
    ensureFolder(parentOf(path));
    const double now = clock_.now();
    nodes_[path] =
        Node{.isFolder = true, .added = now, .modified = now, .sequence = nextSequence_++, .displayName = {}};
    changedEntry(path);
}

void SimFileSystem::changed(const std::string& folder, uint32_t bits, const std::string& name) {
    // An empty folder means the path had no parent, so there is nobody to tell.
    if (!folder.empty()) pendingChanges_.push_back(Change{folder, bits, name});
}

// For "/a/b.txt" this reports a write in "/a" with the name "b.txt".
void SimFileSystem::changedEntry(const std::string& path) {
    changed(parentOf(path), FolderChange::write, path.substr(path.rfind('/') + 1));
}

void SimFileSystem::announceChanges() {
    std::vector<Change> changes;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the queue under the lock, so a change is delivered once even when
        // several threads announce at the same time.
        changes.swap(pendingChanges_);
    }
    if (changes.empty()) return;
    std::vector<std::pair<std::shared_ptr<ObserverLink>, ChangeListener>> listeners;
    {
        // Listeners run from a copy with neither mutex held, so a listener may read or edit the
        // file system, or add and drop observers, without deadlock.
        std::lock_guard lock(listenersMutex_);
        listeners = listeners_;
    }
    // The copy can still hold a listener that was detached meanwhile; the active flag is checked
    // before each call for that reason.
    for (const auto& change : changes)
        for (const auto& [link, listener] : listeners)
            if (link->active) listener(change.folder, change.bits, change.name);
}

ObserverToken SimFileSystem::observeChanges(ChangeListener listener) {
    auto link = std::make_shared<ObserverLink>();
    {
        std::lock_guard lock(listenersMutex_);
        listeners_.emplace_back(link, std::move(listener));
    }
    // The link stores this function, so capturing the link strongly would make it own itself and
    // never be freed. The plain this means the file system must outlive any link that may still
    // run detach.
    link->detach = [this, weak = std::weak_ptr<ObserverLink>(link)] {
        std::lock_guard lock(listenersMutex_);
        auto l = weak.lock();
        std::erase_if(listeners_, [&](const auto& entry) { return entry.first == l; });
    };
    return ObserverToken(link);
}

std::optional<std::vector<std::string>> SimFileSystem::childPaths(const std::string& folder) const {
    std::lock_guard lock(mutex_);
    auto found = children(folder);
    if (!found) return std::nullopt;
    // Copies the paths out, because the node pointers from children are good only while the mutex
    // is held.
    std::vector<std::string> paths;
    for (const auto& entry : *found)
        paths.push_back(entry.first);
    return paths;
}

void SimFileSystem::setLocked(const std::string& path, bool locked) {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(normalized(path));
    if (it != nodes_.end()) it->second.locked = locked;
}

// Starts at the entry's own key and walks forward through its subtree, stopping at the first
// locked node. A missing path gives false unless something below it is locked.
bool SimFileSystem::isLocked(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const std::string p = normalized(path);
    const std::string prefix = p + "/";
    for (auto it = nodes_.lower_bound(p); it != nodes_.end(); ++it) {
        // Siblings can sort between an entry and its children: "/a b" comes after "/a" but before
        // "/a/c", since a space sorts before a slash. Such keys are skipped; a key past the prefix
        // that doesn't match it, such as "/a0", ends the search.
        if (it->first != p && it->first.compare(0, prefix.size(), prefix) != 0) {
            if (it->first > prefix) break;
            continue;
        }
        if (it->second.locked) return true;
    }
    return false;
}

// The inner block releases mutex_ before announceChanges takes it again; std::mutex is not
// recursive, so announcing inside the block would deadlock. The other announcing methods follow
// the same pattern.
void SimFileSystem::addFolder(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        ensureFolder(normalized(path));
    }
    announceChanges();
}

void SimFileSystem::addFile(const std::string& path, std::optional<double> added,
                            std::optional<double> modified) {
    {
        std::lock_guard lock(mutex_);
        const std::string p = normalized(path);
        if (p.empty() || p == "/") return;
        ensureFolder(parentOf(p));
        // With only modified given as 100, both dates are 100; with only added given as 50, added
        // is 50 and modified is now.
        const double m = modified.value_or(clock_.now());
        // An existing entry is replaced whole: its flags and display name are reset and it gets a
        // new sequence. It therefore moves to the end of listings, and a bookmark of the old entry
        // no longer resolves.
        nodes_[p] =
            Node{.added = added.value_or(m), .modified = m, .sequence = nextSequence_++, .displayName = {}};
        changedEntry(p);
    }
    announceChanges();
}

bool SimFileSystem::growFile(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        const std::string p = normalized(path);
        const auto it = nodes_.find(p);
        // Folders are refused as well as missing paths. On success the sequence is left alone,
        // which is what keeps the file's place.
        if (it == nodes_.end() || it->second.isFolder) return false;
        it->second.modified = clock_.now();
        changedEntry(p);
    }
    announceChanges();
    return true;
}

void SimFileSystem::remove(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        const std::string p = normalized(path);
        // The added slash keeps "/ab" from being taken as part of "/a".
        const std::string prefix = p == "/" ? p : p + "/";
        bool any = false;
        for (auto it = nodes_.begin(); it != nodes_.end();) {
            if (it->first == p || it->first.compare(0, prefix.size(), prefix) == 0) {
                // Each folder that goes is reported under its own path, so watchers inside the
                // removed tree hear of it too. Files are covered by the parent's report below.
                if (it->second.isFolder) changed(it->first, FolderChange::deleted);
                any = true;
                it = nodes_.erase(it);
            } else {
                ++it;
            }
        }
        // The parent hears once, however many entries went, and not at all when nothing matched.
        if (any) changedEntry(p);
    }
    announceChanges();
}

void SimFileSystem::setAccessDenied(const std::string& folder, bool denied) {
    {
        std::lock_guard lock(mutex_);
        const std::string f = normalized(folder);
        auto it = nodes_.find(f);
        // Setting the value it already has announces nothing, so repeated calls don't wake
        // watchers.
        if (it == nodes_.end() || it->second.denied == denied) return;
        it->second.denied = denied;
        // As a change of a folder's mode is told: to its own watchers, naming no entry, and to its parent's.
        changed(f, FolderChange::write);
        changedEntry(f);
    }
    announceChanges();
}

// The stored dates are kept and only left out of listings, so clearing the flag brings them back.
// No change is announced.
void SimFileSystem::setDatesUnreadable(const std::string& path, bool unreadable) {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(normalized(path));
    if (it != nodes_.end()) it->second.datesUnreadable = unreadable;
}

std::optional<std::vector<std::pair<std::string, const SimFileSystem::Node*>>>
SimFileSystem::children(const std::string& folder) const {
    const std::string f = normalized(folder);
    const auto it = nodes_.find(f);
    if (it == nodes_.end() || !it->second.isFolder || it->second.denied) return std::nullopt;
    const std::string prefix = f == "/" ? f : f + "/";
    std::vector<std::pair<std::string, const Node*>> found;
    // Sorted keys put the whole subtree in one run starting at the prefix, so the scan can stop at
    // the first key that doesn't match.
    for (auto c = nodes_.lower_bound(prefix);
         c != nodes_.end() && c->first.compare(0, prefix.size(), prefix) == 0; ++c) {
        // Another slash after the prefix means a deeper entry: in "/a", "/a/b" is kept and
        // "/a/b/c" is skipped.
        if (c->first.find('/', prefix.size()) == std::string::npos) found.emplace_back(c->first, &c->second);
    }
    // The map yields names in alphabetical order; sequence restores the order of creation.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.second->sequence < b.second->sequence; });
    return found;
}

void SimFileSystem::setListingTime(const std::string& folder, double seconds) {
    std::lock_guard lock(mutex_);
    // Zero or less removes the delay. The folder need not exist, since the time is stored by path
    // apart from the nodes.
    if (seconds > 0)
        listingTimes_[normalized(folder)] = seconds;
    else
        listingTimes_.erase(normalized(folder));
}

void SimFileSystem::setTimeSpender(std::function<void(const std::string& folder, double seconds)> spend) {
    std::lock_guard lock(mutex_);
    spendTime_ = std::move(spend);
}

std::optional<std::vector<FolderEntry>> SimFileSystem::visibleEntries(const std::string& folder) const {
    ++listings_;
    std::function<void(const std::string&, double)> spend;
    double seconds = 0;
    {
        // Copies the hook and the time so that the lock can be dropped before waiting. A folder
        // without a listing time, or a desktop without a hook, goes straight on.
        std::lock_guard lock(mutex_);
        if (const auto slow = listingTimes_.find(normalized(folder)); slow != listingTimes_.end()) {
            seconds = slow->second;
            spend = spendTime_;
        }
    }
    // Outside the lock: the rest of the file system answers meanwhile.
    if (spend) spend(normalized(folder), seconds);
    // The tree is read only after the wait, so the listing shows changes made during it and fails
    // if the folder was removed or denied meanwhile.
    std::lock_guard lock(mutex_);
    auto found = children(folder);
    if (!found) return std::nullopt;
    std::vector<FolderEntry> entries;
    for (const auto& [path, node] : *found) {
        // A leading dot marks a hidden entry; childPaths and entryCount still include these.
        if (path[path.rfind('/') + 1] == '.') continue;
        FolderEntry e;
        e.path = path;
        // The entry is listed either way, with its dates left unset when they can't be read.
        if (!node->datesUnreadable) {
            e.added = node->added;
            e.modified = node->modified;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// Looks up one key instead of scanning the folder, under the same rules as visibleEntries for
// hidden names, denied folders and unreadable dates. It spends no listing time.
std::optional<FolderEntry> SimFileSystem::visibleEntry(const std::string& folder,
                                                       const std::string& name) const {
    ++entryLooks_;
    // The name must be a single path part; a slash would let the lookup reach below the folder.
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos) return std::nullopt;
    std::lock_guard lock(mutex_);
    const std::string f = normalized(folder);
    const auto parent = nodes_.find(f);
    if (parent == nodes_.end() || !parent->second.isFolder || parent->second.denied) return std::nullopt;
    const std::string path = f == "/" ? f + name : f + "/" + name;
    const auto it = nodes_.find(path);
    if (it == nodes_.end()) return std::nullopt;
    FolderEntry e;
    e.path = path;
    if (!it->second.datesUnreadable) {
        e.added = it->second.added;
        e.modified = it->second.modified;
    }
    return e;
}

std::optional<std::int64_t> SimFileSystem::entryCount(const std::string& folder) const {
    std::lock_guard lock(mutex_);
    auto found = children(folder);
    if (!found) return std::nullopt;
    return static_cast<std::int64_t>(found->size());
}

bool SimFileSystem::fileExists(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const std::string p = normalized(path);
    // The root has no node of its own, so it is answered here by name, as in isDirectory.
    return p == "/" || nodes_.count(p) > 0;
}

bool SimFileSystem::isDirectory(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const std::string p = normalized(path);
    if (p == "/") return true;
    auto it = nodes_.find(p);
    return it != nodes_.end() && it->second.isFolder;
}

// A simulated bookmark names the entry by its creation sequence, which moves keep.
std::optional<std::vector<std::uint8_t>> SimFileSystem::bookmark(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(normalized(path));
    if (it == nodes_.end()) return std::nullopt;
    // The sequence finds the entry after a move; the path, placed last, gives resolveBookmark a
    // quick first guess. Entry 7 at "/a/b" is written as the marker line, a line with 7, then
    // "/a/b".
    const std::string text = "sim-bookmark\n" + std::to_string(it->second.sequence) + "\n" + it->first;
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::optional<std::string> SimFileSystem::resolveBookmark(const std::vector<std::uint8_t>& bytes) const {
    const std::string text(bytes.begin(), bytes.end());
    const std::string magic = "sim-bookmark\n";
    if (text.compare(0, magic.size(), magic) != 0) return std::nullopt;
    // The number runs from the end of the marker to the next newline, and all that follows is the
    // path, even if it contains newlines itself. A missing newline or a number that can't be
    // parsed gives no result.
    const size_t end = text.find('\n', magic.size());
    if (end == std::string::npos) return std::nullopt;
    uint64_t sequence = 0;
    try {
        sequence = std::stoull(text.substr(magic.size(), end - magic.size()));
    } catch (...) {
        return std::nullopt;
    }
    const std::string oldPath = text.substr(end + 1);
    std::lock_guard lock(mutex_);
    // The old path counts only if the same entry is still there; another entry created at that
    // path has a different sequence. Otherwise the nodes are searched for the sequence.
    if (auto it = nodes_.find(oldPath); it != nodes_.end() && it->second.sequence == sequence) return oldPath;
    for (const auto& [path, node] : nodes_)
        if (node.sequence == sequence) return path;
    return std::nullopt;
}

bool SimFileSystem::move(const std::string& from, const std::string& to) {
    // moveEntry holds the lock until it returns, so announcing has to wait until here.
    const bool moved = moveEntry(from, to);
    announceChanges();
    return moved;
}

bool SimFileSystem::moveEntry(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    const std::string f = normalized(from), t = normalized(to);
    if (f == "/" || t == "/" || !nodes_.count(f) || nodes_.count(t)) return false;
    // A folder moved below itself, as "/a" to "/a/b", would lose its own parent.
    if (t.compare(0, f.size() + 1, f + "/") == 0) return false; // into itself
    ensureFolder(parentOf(t));
    const std::string prefix = f + "/";
    // Nodes are collected aside while the loop erases, so it never meets the new keys. Moving "/a"
    // to "/b" turns "/a/x" into "/b/x"; nodes are copied whole, so sequence, dates and flags go
    // along.
    std::map<std::string, Node> moved;
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        if (it->first == f || it->first.compare(0, prefix.size(), prefix) == 0) {
            moved.emplace(t + it->first.substr(f.size()), it->second);
            it = nodes_.erase(it);
        } else {
            ++it;
        }
    }
    const bool wasFolder = moved.count(t) && moved.at(t).isFolder;
    nodes_.merge(moved);
    changedEntry(f);
    changedEntry(t);
    // Comes after the writes in both parents and names the old path, which is what a watch on the
    // moved folder was registered under.
    if (wasFolder) changed(f, FolderChange::rename);
    return true;
}

} // namespace Platform

namespace Platform {

std::string SimFileSystem::displayName(const std::string& path) const {
    const std::string p = normalized(path);
    if (p == "/") return p;
    {
        std::lock_guard lock(mutex_);
        // An empty stored name falls through to the last path part, as does a path with no entry.
        if (auto it = nodes_.find(p); it != nodes_.end() && !it->second.displayName.empty())
            return it->second.displayName;
    }
    return p.substr(p.rfind('/') + 1);
}

void SimFileSystem::setDisplayName(const std::string& path, const std::string& name) {
    std::lock_guard lock(mutex_);
    if (auto it = nodes_.find(normalized(path)); it != nodes_.end()) it->second.displayName = name;
}

std::optional<std::string> SimFileSystem::moveToTrash(const std::string& path) {
    // trashEntry keeps the lock for its whole body, so the announcement follows its return.
    auto target = trashEntry(path);
    announceChanges();
    return target;
}

std::optional<std::string> SimFileSystem::trashEntry(const std::string& path) {
    const std::string trash = normalized(SystemLocations::current().trashFolder);
    std::lock_guard lock(mutex_);
    const std::string source = normalized(path);
    const auto it = nodes_.find(source);
    // Refuses a missing entry, an unset Trash folder, the Trash itself and whatever already lies
    // in it.
    if (it == nodes_.end() || trash.empty() || source == trash || source.rfind(trash + "/", 0) == 0)
        return std::nullopt;
    const auto parent = nodes_.find(parentOf(source));
    // A denied parent folder blocks taking entries out of it.
    if (parent != nodes_.end() && parent->second.denied) return std::nullopt;
    ensureFolder(trash);

    const std::string name = source.substr(source.rfind('/') + 1);
    std::string target = trash + "/" + name;
    // Counts up from 2 until the name is free: with "a.txt" and "a.txt 2" already in the Trash,
    // the next one becomes "a.txt 3". The number goes after the extension.
    for (int n = 2; nodes_.count(target); ++n)
        target = trash + "/" + name + " " + std::to_string(n);

    const std::string prefix = source + "/";
    // As in moveEntry, the subtree is lifted out first and put back under the new path with its
    // sequences, so bookmarks follow an entry into the Trash.
    std::vector<std::pair<std::string, Node>> moved;
    for (auto n = nodes_.begin(); n != nodes_.end();) {
        if (n->first == source || n->first.compare(0, prefix.size(), prefix) == 0) {
            moved.emplace_back(target + n->first.substr(source.size()), n->second);
            n = nodes_.erase(n);
        } else {
            ++n;
        }
    }
    bool wasFolder = false;
    for (auto& [p, node] : moved) {
        if (p == target) wasFolder = node.isFolder;
        nodes_[p] = node;
    }
    changedEntry(source);
    changedEntry(target);
    if (wasFolder) changed(source, FolderChange::rename);
    return target;
}

} // namespace Platform
