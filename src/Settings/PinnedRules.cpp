#include "Settings/PinnedRules.h"

#include <algorithm>
#include <unordered_set>

#include "Settings/PinnedGroups.h"

namespace PinnedRules {

using Platform::PlistValue;

namespace {

const std::string* nonEmptyText(const PlistValue::Dictionary& record, const char* field) {
    auto it = record.find(field);
    if (it == record.end()) return nullptr;
    const std::string* text = it->second.asString();
    return text && !text->empty() ? text : nullptr;
}

} // namespace

std::vector<PinnedApp> decode(const PlistValue& stored) {
    const PlistValue::Array* array = stored.asArray();
    if (!array) return {};
    for (const auto& element : *array)
        if (!element.asDictionary()) return {};

    std::vector<PinnedApp> list;
    std::unordered_set<std::string> seen;
    for (const auto& element : *array) {
        const auto& record = *element.asDictionary();
        const std::string* bundleID = nonEmptyText(record, "bundleID");
        const std::string* path = nonEmptyText(record, "path");
        if (!bundleID || !path || !seen.insert(*bundleID).second) continue;
        PinnedApp app{*bundleID, *path, std::nullopt};
        if (const std::string* group = nonEmptyText(record, "group")) app.group = *group;
        list.push_back(std::move(app));
    }
    return list;
}

ListsByBar decodeAll(const PlistValue& stored) {
    ListsByBar result;
    const PlistValue::Dictionary* dictionary = stored.asDictionary();
    if (!dictionary) return result;
    for (const auto& [key, value] : *dictionary) {
        auto list = decode(value);
        if (!list.empty()) result.emplace(key, std::move(list));
    }
    return result;
}

PlistValue encode(const std::vector<PinnedApp>& list) {
    PlistValue::Array array;
    for (const auto& app : list) {
        PlistValue::Dictionary record{{"bundleID", app.bundleID}, {"path", app.path}};
        if (app.group) record["group"] = *app.group;
        array.emplace_back(std::move(record));
    }
    return array;
}

ListsByBar migrated(const std::vector<PinnedApp>& old, const std::vector<BarKey>& existing,
                    const ListsByBar& current) {
    ListsByBar result = current;
    if (old.empty()) return result;
    for (const auto& key : existing)
        result.try_emplace(key.text(), old);
    return result;
}

ListsByBar adoptingOldNumberKeys(const ListsByBar& current, const std::vector<OldKeyPair>& pairs,
                                 const std::set<std::string>& written) {
    ListsByBar result = current;
    for (const auto& pair : pairs) {
        if (result.count(pair.newKey) || written.count(pair.newKey)) continue;
        auto old = current.find(pair.oldKey);
        if (old != current.end() && !old->second.empty()) result.emplace(pair.newKey, old->second);
    }
    return result;
}

std::vector<PinnedApp> added(std::vector<PinnedApp> list, const PinnedApp& app, std::optional<int> index) {
    if (std::any_of(list.begin(), list.end(), [&](const PinnedApp& a) { return a.bundleID == app.bundleID; }))
        return list;
    const int64_t count = static_cast<int64_t>(list.size());
    const int64_t at = index ? std::clamp<int64_t>(*index, 0, count) : count;
    list.insert(list.begin() + at, app);
    return list;
}

std::vector<PinnedApp> removed(std::vector<PinnedApp> list, const std::string& bundleID) {
    std::erase_if(list, [&](const PinnedApp& a) { return a.bundleID == bundleID; });
    return list;
}

std::vector<PinnedApp> reordered(const std::vector<PinnedApp>& list, const std::vector<std::string>& ids) {
    auto units = PinnedGroups::units(list);
    std::vector<size_t> taken; // unit places, in the order of `ids`
    for (const auto& id : ids) {
        auto it = std::find_if(units.begin(), units.end(),
                               [&](const PinnedGroups::Unit& u) { return PinnedGroups::unitID(u) == id; });
        if (it == units.end()) continue;
        const size_t place = static_cast<size_t>(it - units.begin());
        if (std::find(taken.begin(), taken.end(), place) == taken.end()) taken.push_back(place);
    }
    std::vector<size_t> places = taken;
    std::sort(places.begin(), places.end());
    auto result = units;
    for (size_t i = 0; i < places.size(); ++i)
        result[places[i]] = units[taken[i]];
    return PinnedGroups::flatten(result);
}

int storeIndex(int visibleIndex, const std::vector<std::string>& visibleIDs,
               const std::vector<PinnedApp>& list) {
    const int end = static_cast<int>(list.size());
    if (visibleIndex < 0 || static_cast<size_t>(visibleIndex) >= visibleIDs.size()) return end;
    const std::string& id = visibleIDs[static_cast<size_t>(visibleIndex)];
    static const std::string groupPrefix = "group:";
    std::vector<PinnedApp>::const_iterator it;
    if (id.size() > groupPrefix.size() && id.compare(0, groupPrefix.size(), groupPrefix) == 0) {
        const std::string groupID = id.substr(groupPrefix.size());
        it = std::find_if(list.begin(), list.end(), [&](const PinnedApp& a) { return a.group == groupID; });
    } else {
        it = std::find_if(list.begin(), list.end(), [&](const PinnedApp& a) { return a.bundleID == id; });
    }
    return it == list.end() ? end : static_cast<int>(it - list.begin());
}

bool accepts(const std::optional<std::string>& bundleID, const std::optional<std::string>& ownBundleID) {
    return bundleID && !bundleID->empty() && bundleID != ownBundleID;
}

} // namespace PinnedRules
