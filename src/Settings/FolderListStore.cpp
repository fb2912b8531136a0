/*
 * Keeps the folder lists in one dictionary of the defaults domain and falls back from a display's
 * own list to the shared one, and from there to Downloads or nothing. An edit reads the list in
 * force, passes it through the pure functions of FolderRules and hands the result to set, which
 * writes and announces it. An entry keeps the path it was stored with, so locate finds its present
 * place for showing, and storedPath turns a shown path back into the stored one before an edit.
 */
#include "Settings/FolderListStore.h"

#include <algorithm>
#include <unordered_set>

#include "Platform/NotificationCenter.h"
#include "Settings/FolderRules.h"

using Platform::PlistValue;

namespace {} // namespace

FolderListStore::FolderListStore(std::shared_ptr<Platform::Defaults> defaults,
                                 Platform::NotificationCenter& center, std::function<bool()> showDownloads,
                                 const Platform::FileSystem& fileSystem)
    : defaults_(std::move(defaults)), center_(center), showDownloads_(std::move(showDownloads)),
      fileSystem_(fileSystem) {}

std::vector<BarFolder> FolderListStore::sharedList() const {
    const auto stored = defaults_->object(key).dictionaryOrEmpty();
    // A stored entry wins even when it decodes to an empty list, so Downloads does not return once
    // the user has removed it.
    if (auto it = stored.find("shared"); it != stored.end()) return FolderRules::decode(it->second);
    if (showDownloads_ && showDownloads_()) return {BarFolder{FolderRules::downloadsPath(), std::nullopt}};
    return {};
}

std::optional<std::vector<BarFolder>> FolderListStore::ownList(const std::string& displayUUID) const {
    const auto stored = defaults_->object(key).dictionaryOrEmpty();
    auto displays = stored.find("displays");
    if (displays == stored.end() || !displays->second.asDictionary()) return std::nullopt;
    const auto& byDisplay = *displays->second.asDictionary();
    auto it = byDisplay.find(displayUUID);
    if (it == byDisplay.end()) return std::nullopt;
    // An unreadable entry gives an empty list, not an absent one, so list does not fall back to
    // the shared list for it.
    return FolderRules::decode(it->second);
}

std::vector<BarFolder> FolderListStore::list(const FolderScope& scope) const {
    if (scope.displayUUID)
        if (auto own = ownList(*scope.displayUUID)) return *own;
    return sharedList();
}

bool FolderListStore::isStored(const FolderScope& scope) const {
    if (scope.displayUUID) return ownList(*scope.displayUUID).has_value();
    return defaults_->object(key).dictionaryOrEmpty().count("shared") > 0;
}

void FolderListStore::set(const std::vector<BarFolder>& list, const FolderScope& scope) {
    auto stored = defaults_->object(key).dictionaryOrEmpty();
    if (scope.displayUUID) {
        // Only this display's entry is replaced; the shared list and the other displays' lists are
        // written back as they were read.
        auto displays = stored["displays"].dictionaryOrEmpty();
        displays[*scope.displayUUID] = FolderRules::encode(list);
        stored["displays"] = std::move(displays);
    } else {
        stored["shared"] = FolderRules::encode(list);
    }
    defaults_->set(key, std::move(stored));
    // Posted after the write, because listeners that read the store get their lists straight from
    // the defaults.
    center_.post(didChange, this);
}

void FolderListStore::add(const std::string& path, const FolderScope& scope) {
    const auto current = list(scope);
    // A path already listed keeps its old entry, and the bookmark made here is then dropped.
    const auto next = FolderRules::added(current, BarFolder{path, fileSystem_.bookmark(path)});
    // Already listed: nothing to do, unless the list shown was only the fallback for this scope.
    if (next == current && isStored(scope)) return;
    set(next, scope);
}

void FolderListStore::remove(const std::string& path, const FolderScope& scope) {
    const auto current = list(scope);
    // For a display that only showed the shared list, a real change is stored as its own list and
    // the shared one stays untouched.
    setIfChanged(current, FolderRules::removed(current, storedPath(current, path)), scope);
}

void FolderListStore::move(const std::string& path, int offset, const FolderScope& scope) {
    const auto current = list(scope);
    setIfChanged(current, FolderRules::moved(current, storedPath(current, path), offset), scope);
}

void FolderListStore::setIfChanged(const std::vector<BarFolder>& before, const std::vector<BarFolder>& after,
                                   const FolderScope& scope) {
    if (after != before) set(after, scope);
}

std::string FolderListStore::storedPath(const std::vector<BarFolder>& list, const std::string& path) const {
    // An exact match goes first, so an entry stored at this path wins over a moved folder that now
    // resolves to it.
    if (std::any_of(list.begin(), list.end(), [&](const BarFolder& f) { return f.path == path; }))
        return path;
    // A folder that moved is shown at the place its bookmark leads to, while its entry keeps the old path.
    for (const auto& folder : list)
        if (folder.bookmark && !fileSystem_.isDirectory(folder.path) && locate(folder) == path)
            return folder.path;
    return path;
}

std::optional<std::string> FolderListStore::locate(const BarFolder& folder) const {
    if (fileSystem_.isDirectory(folder.path)) return folder.path;
    if (folder.bookmark)
        if (auto resolved = fileSystem_.resolveBookmark(*folder.bookmark);
            resolved && fileSystem_.isDirectory(*resolved))
            return resolved;
    return std::nullopt;
}

std::vector<std::string> FolderListStore::shownPaths(const std::optional<std::string>& displayUUID,
                                                     bool perDisplay) const {
    const auto folders =
        (perDisplay && displayUUID) ? list(FolderScope::display(*displayUUID)) : sharedList();
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    // A moved folder can resolve to the place of another entry; the first one keeps its position.
    // Entries found nowhere are skipped here but stay stored.
    for (const auto& folder : folders)
        if (auto path = locate(folder); path && seen.insert(*path).second) paths.push_back(*path);
    return paths;
}
