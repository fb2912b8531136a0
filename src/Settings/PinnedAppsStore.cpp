/*
 * Answers reads from the in-memory lists and turns each edit into a new list computed by
 * PinnedRules or PinnedGroups. Edits of a bar's list end in commit, which updates the mirror, the
 * stored dictionary and the record of emptied bars, then posts the change. The two carry-over
 * steps, migrateIfNeeded and adoptOldNumberKeys, change several bars at once, so they write the
 * dictionary themselves and post once. Group names live under their own key, have no mirror and
 * are read from the defaults on request.
 */
#include "Settings/PinnedAppsStore.h"

#include <QUuid>
#include <algorithm>

#include "Platform/NotificationCenter.h"
#include "Settings/PinnedGroups.h"

using Platform::PlistValue;

namespace {

const std::string fallbackGroupName = "Group";

// Elements that are not text are skipped one by one, and a value that is not an array gives an
// empty set.
std::set<std::string> textSet(const PlistValue& stored) {
    std::set<std::string> result;
    if (const auto* array = stored.asArray())
        for (const auto& element : *array)
            if (const std::string* text = element.asString()) result.insert(*text);
    return result;
}

} // namespace

PinnedAppsStore::PinnedAppsStore(std::shared_ptr<Platform::Defaults> defaults,
                                 Platform::NotificationCenter& center, std::optional<std::string> ownBundleID)
    : defaults_(std::move(defaults)), center_(center), ownBundleID_(std::move(ownBundleID)) {
    byBar_ = PinnedRules::decodeAll(*defaults_->sharedObject(byBarKey));
    emptiedBars_ = textSet(defaults_->object(emptiedBarsKey));
}

std::vector<PinnedApp> PinnedAppsStore::entries(const std::optional<BarKey>& key) const {
    if (!key) return {};
    auto it = byBar_.find(key->text());
    return it == byBar_.end() ? std::vector<PinnedApp>{} : it->second;
}

bool PinnedAppsStore::isPinned(const std::optional<std::string>& bundleID,
                               const std::optional<BarKey>& key) const {
    if (!bundleID) return false;
    const auto list = entries(key);
    return std::any_of(list.begin(), list.end(), [&](const PinnedApp& a) { return a.bundleID == *bundleID; });
}

bool PinnedAppsStore::pin(const std::optional<std::string>& bundleID, const std::string& path,
                          const std::optional<BarKey>& key, std::optional<int> index) {
    // The bundle ID is dereferenced below, which relies on accepts refusing an absent one. An app
    // already pinned in this bar is refused, so pinning does not move it.
    if (!key || !PinnedRules::accepts(bundleID, ownBundleID_) || path.empty() || isPinned(bundleID, key))
        return false;
    commit(PinnedRules::added(entries(key), PinnedApp{*bundleID, path, std::nullopt}, index), *key);
    return true;
}

bool PinnedAppsStore::unpin(const std::string& bundleID, const std::optional<BarKey>& key) {
    if (!key || !isPinned(bundleID, key)) return false;
    commit(PinnedRules::removed(entries(key), bundleID), *key);
    return true;
}

bool PinnedAppsStore::group(const std::string& dragged, const std::string& onto,
                            const std::optional<BarKey>& key) {
    if (!key) return false;
    // Used only when the target is a single app; joining an existing group keeps that group's ID.
    const std::string newGroupID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    const auto list = entries(key);
    return commitIfChanged(list, PinnedGroups::grouping(list, dragged, onto, newGroupID), *key);
}

void PinnedAppsStore::moveUnit(const std::string& unitID, int offset, const std::optional<BarKey>& key) {
    if (!key) return;
    const auto list = entries(key);
    // Offsets count units, not apps, so a group is passed as a whole. With a, the group {b, c} and
    // d, moving a by 1 gives b, c, a, d.
    auto units = PinnedGroups::units(list);
    auto it = std::find_if(units.begin(), units.end(),
                           [&](const PinnedGroups::Unit& u) { return PinnedGroups::unitID(u) == unitID; });
    if (it == units.end()) return;
    const int64_t from = it - units.begin();
    // Clamped to the ends of the bar, so a unit already at the edge it is pushed towards returns
    // below without a write.
    const int64_t to = std::clamp<int64_t>(from + offset, 0, static_cast<int64_t>(units.size()) - 1);
    if (to == from) return;
    PinnedGroups::Unit unit = std::move(*it);
    units.erase(it);
    units.insert(units.begin() + to, std::move(unit));
    commitIfChanged(list, PinnedGroups::flatten(units), *key);
}

void PinnedAppsStore::reorder(const std::vector<std::string>& unitIDs, const std::optional<BarKey>& key) {
    if (!key) return;
    const auto list = entries(key);
    commitIfChanged(list, PinnedRules::reordered(list, unitIDs), *key);
}

void PinnedAppsStore::ungroup(const std::string& groupID, const std::optional<BarKey>& key) {
    if (!key) return;
    const auto list = entries(key);
    commitIfChanged(list, PinnedGroups::ungrouped(list, groupID), *key);
}

bool PinnedAppsStore::takeOut(const std::string& bundleID, int atVisibleIndex,
                              const std::vector<std::string>& visibleIDs, const std::optional<BarKey>& key) {
    if (!key) return false;
    const auto list = entries(key);
    // The result is absent when the app is not in a group of this bar, and then nothing is
    // written.
    return commitIfChanged(list, PinnedGroups::takingOut(list, bundleID, atVisibleIndex, visibleIDs), *key);
}

std::string PinnedAppsStore::groupName(const std::string& groupID) const {
    // Only the entry asked for is looked at, so a damaged name of another group hides nothing.
    const PlistValue stored = defaults_->object(groupNamesKey);
    if (const auto* names = stored.asDictionary()) {
        auto it = names->find(groupID);
        if (it != names->end())
            if (const std::string* name = it->second.asString())
                if (auto clean = PinnedGroups::cleanName(*name)) return *clean;
    }
    return fallbackGroupName;
}

void PinnedAppsStore::renameGroup(const std::string& groupID, const std::optional<std::string>& name) {
    // Every other entry is written back as it was read, a damaged one included.
    PlistValue::Dictionary names = defaults_->object(groupNamesKey).dictionaryOrEmpty();
    // An absent or blank name is stored as the fallback text, so renaming to nothing resets the
    // group's name. The change is posted even when the name stays the same.
    names[groupID] = PinnedGroups::cleanName(name).value_or(fallbackGroupName);
    defaults_->set(groupNamesKey, std::move(names));
    post();
}

bool PinnedAppsStore::migrateIfNeeded(const std::vector<BarKey>& existing) {
    if (defaults_->boolValue(migratedKey)) return false;
    // The old list is read in place: its stored form may be far longer than the apps it keeps.
    const auto old = PinnedRules::decode(*defaults_->sharedObject(oldListKey));
    // Until desktops are known there is nowhere to copy the old list to; try again on a later update.
    if (!old.empty() && existing.empty()) return false;
    auto merged = PinnedRules::migrated(old, existing, byBar_);
    // Set even when there was nothing to copy, so later calls end at the first check. From here on
    // the result is true, but a notification follows only if a list changed.
    defaults_->set(migratedKey, true);
    if (merged == byBar_) return true;

    byBar_ = std::move(merged);
    PlistValue::Dictionary stored = defaults_->sharedObject(byBarKey)->dictionaryOrEmpty();
    for (const auto& [keyText, list] : byBar_) {
        // A stored entry that still decodes to apps is left as it is; only a missing entry or one
        // that yields no apps is written.
        auto it = stored.find(keyText);
        if (it == stored.end() || PinnedRules::decode(it->second).empty())
            stored[keyText] = PinnedRules::encode(list);
    }
    defaults_->set(byBarKey, std::move(stored));
    post();
    return true;
}

bool PinnedAppsStore::adoptOldNumberKeys(const std::vector<DisplayDesktops::OldNumberKey>& pairs) {
    std::vector<PinnedRules::KeyPair> textPairs;
    for (const auto& pair : pairs) {
        // A bar the user emptied has no entry, but its old list must not come back. A bar with a
        // list, or an old key without one, has nothing to adopt: every update asks, and copying
        // every list to find that out would cost each update.
        std::string keyText = pair.key.text();
        if (emptiedBars_.count(keyText) || byBar_.count(keyText) || !byBar_.count(pair.old)) continue;
        textPairs.push_back({std::move(keyText), pair.old});
    }
    if (textPairs.empty()) return false;
    auto merged = PinnedRules::adoptingOldNumberKeys(byBar_, textPairs);
    if (merged == byBar_) return false;

    byBar_ = std::move(merged);
    PlistValue::Dictionary stored = defaults_->sharedObject(byBarKey)->dictionaryOrEmpty();
    // Only bars without a stored entry are added, so existing entries, those under the old keys
    // included, stay untouched.
    for (const auto& [keyText, list] : byBar_)
        if (!stored.count(keyText)) stored[keyText] = PinnedRules::encode(list);
    defaults_->set(byBarKey, std::move(stored));
    post();
    return true;
}

// Runs without comparing, so callers must first make sure that the list really changes. The stored
// dictionary is read afresh and only this bar's entry is replaced or erased, which keeps the
// entries of other bars as they were.
void PinnedAppsStore::commit(const std::vector<PinnedApp>& list, const BarKey& key) {
    const std::string keyText = key.text();
    PlistValue::Dictionary stored = defaults_->sharedObject(byBarKey)->dictionaryOrEmpty();
    if (list.empty()) {
        byBar_.erase(keyText);
        stored.erase(keyText);
        // The entry is gone, so remember the bar: an old list must not come back into it.
        if (emptiedBars_.insert(keyText).second) {
            PlistValue::Array texts;
            for (const auto& text : emptiedBars_)
                texts.emplace_back(text);
            defaults_->set(emptiedBarsKey, std::move(texts));
        }
    } else {
        byBar_[keyText] = list;
        stored[keyText] = PinnedRules::encode(list);
    }
    defaults_->set(byBarKey, std::move(stored));
    // Comes last, so that listeners find both the mirror and the defaults already up to date.
    post();
}

bool PinnedAppsStore::commitIfChanged(const std::vector<PinnedApp>& before,
                                      const std::optional<std::vector<PinnedApp>>& after, const BarKey& key) {
    // An absent result means the edit did not apply; an equal one means it changed nothing.
    // Neither writes or posts.
    if (!after || *after == before) return false;
    commit(*after, key);
    return true;
}

void PinnedAppsStore::post() {
    center_.post(didChange, this);
}
