/*
 * Converts pinned lists between their stored form and memory, and works out the list that follows
 * from an edit. The functions leave their arguments untouched and return the result, so storing it
 * is up to the caller. Bundle IDs stay unique because both decoding and adding drop a repeat.
 * Reordering and drop positions treat a group as one place, using the unit IDs of PinnedGroups.
 */
#include "Settings/PinnedRules.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>

#include "Settings/PinnedGroups.h"

using Platform::PlistValue;

namespace PinnedRules {

namespace {

// A missing key, a value that is not text and an empty text all give null, so callers need one
// check. The pointer refers to text held by the record and must not outlive it.
const std::string* nonEmptyText(const PlistValue::Dictionary& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end()) return nullptr;
    const std::string* text = it->second.asString();
    return text && !text->empty() ? text : nullptr;
}

constexpr std::string_view groupPrefix = "group:";

} // namespace

std::vector<PinnedApp> decode(const PlistValue& value) {
    std::vector<PinnedApp> list;
    const auto* array = value.asArray();
    if (!array) return list;
    // One entry that is not a dictionary voids the whole list, whereas a dictionary with missing
    // fields costs only itself further down. The check also makes the dereference of
    // asDictionary() in the loop valid.
    if (!std::all_of(array->begin(), array->end(),
                     [](const PlistValue& v) { return v.asDictionary() != nullptr; }))
        return list;
    std::set<std::string> seen;
    for (const auto& entry : *array) {
        // The bound counts apps kept, not records read, so skipped records do not use it up.
        if (list.size() == maxApps) break;
        const auto& record = *entry.asDictionary();
        const std::string* bundleID = nonEmptyText(record, "bundleID");
        const std::string* path = nonEmptyText(record, "path");
        // The order matters: an ID enters the set only once both texts are present, so a record
        // without a path does not block a later complete one with the same ID.
        if (!bundleID || !path || !seen.insert(*bundleID).second) continue;
        const std::string* group = nonEmptyText(record, "group");
        list.push_back({*bundleID, *path, group ? std::optional<std::string>(*group) : std::nullopt});
    }
    return list;
}

ListsByBar decodeAll(const PlistValue& value) {
    ListsByBar result;
    const auto* dict = value.asDictionary();
    if (!dict) return result;
    for (const auto& [key, entry] : *dict) {
        auto list = decode(entry);
        if (!list.empty()) result.emplace(key, std::move(list));
    }
    return result;
}

PlistValue::Array encode(const std::vector<PinnedApp>& list) {
    PlistValue::Array array;
    array.reserve(list.size());
    for (const auto& app : list) {
        PlistValue::Dictionary record{{"bundleID", app.bundleID}, {"path", app.path}};
        if (app.group) record.emplace("group", *app.group);
        array.emplace_back(std::move(record));
    }
    return array;
}

ListsByBar migrated(const std::vector<PinnedApp>& old, const std::vector<BarKey>& existing,
                    const ListsByBar& current) {
    ListsByBar result = current;
    if (old.empty()) return result;
    // try_emplace leaves a bar's present entry alone, even an empty one.
    for (const auto& key : existing)
        result.try_emplace(key.text(), old);
    return result;
}

ListsByBar adoptingOldNumberKeys(const ListsByBar& current, const std::vector<KeyPair>& pairs) {
    ListsByBar result = current;
    for (const auto& pair : pairs) {
        if (result.count(pair.newKey)) continue;
        // The lookup uses current, not result, so a list copied for one pair is not passed on by
        // the next: with pairs a to b and b to c and only a stored, b gets a list and c does not.
        const auto old = current.find(pair.old);
        if (old != current.end() && !old->second.empty()) result.emplace(pair.newKey, old->second);
    }
    return result;
}

std::vector<PinnedApp> added(const std::vector<PinnedApp>& list, const PinnedApp& app,
                             std::optional<int> index) {
    const bool present =
        std::any_of(list.begin(), list.end(), [&](const PinnedApp& a) { return a.bundleID == app.bundleID; });
    if (present) return list;
    std::vector<PinnedApp> result = list;
    const int count = static_cast<int>(result.size());
    // For a list of 3, an index of -2 becomes 0 and 9 becomes 3, which keeps the iterator below in
    // range.
    const int at = index ? std::clamp(*index, 0, count) : count;
    result.insert(result.begin() + at, app);
    return result;
}

std::vector<PinnedApp> removed(const std::vector<PinnedApp>& list, const std::string& bundleID) {
    std::vector<PinnedApp> result = list;
    std::erase_if(result, [&](const PinnedApp& a) { return a.bundleID == bundleID; });
    return result;
}

std::vector<PinnedApp> reordered(const std::vector<PinnedApp>& list, const std::vector<std::string>& ids) {
    std::vector<PinnedGroups::Unit> units = PinnedGroups::units(list);
    std::vector<std::size_t> taken; // unit places in the order of ids
    for (const auto& id : ids) {
        const auto it = std::find_if(units.begin(), units.end(), [&](const PinnedGroups::Unit& u) {
            return PinnedGroups::unitID(u) == id;
        });
        if (it == units.end()) continue;
        const auto place = static_cast<std::size_t>(it - units.begin());
        if (std::find(taken.begin(), taken.end(), place) == taken.end()) taken.push_back(place);
    }
    // The same places in ascending order are the slots to refill. For units A B C D and ids D, A,
    // taken is 3, 0 and places is 0, 3, so D goes to slot 0 and A to slot 3, giving D B C A.
    std::vector<std::size_t> places = taken;
    std::sort(places.begin(), places.end());
    std::vector<PinnedGroups::Unit> result = units;
    for (std::size_t i = 0; i < places.size(); ++i)
        result[places[i]] = units[taken[i]];
    return PinnedGroups::flatten(result);
}

int storeIndex(int visibleIndex, const std::vector<std::string>& visibleIDs,
               const std::vector<PinnedApp>& list) {
    const int end = static_cast<int>(list.size());
    if (visibleIndex < 0 || static_cast<std::size_t>(visibleIndex) >= visibleIDs.size()) return end;
    const std::string& shown = visibleIDs[static_cast<std::size_t>(visibleIndex)];
    std::function<bool(const PinnedApp&)> matches;
    // A bare "group:" carries no group ID and is matched as a bundle ID instead.
    if (shown.size() > groupPrefix.size() && shown.starts_with(groupPrefix)) {
        const std::string groupID = shown.substr(groupPrefix.size());
        // The group ID is captured by copy because the local string ends with this block, before
        // matches is used.
        matches = [groupID](const PinnedApp& a) { return a.group == groupID; };
    } else {
        matches = [&shown](const PinnedApp& a) { return a.bundleID == shown; };
    }
    const auto it = std::find_if(list.begin(), list.end(), matches);
    return it == list.end() ? end : static_cast<int>(it - list.begin());
}

bool accepts(const std::optional<std::string>& bundleID, const std::optional<std::string>& ownBundleID) {
    if (!bundleID || bundleID->empty()) return false;
    return !ownBundleID || *bundleID != *ownBundleID;
}

} // namespace PinnedRules
