/*
 * Converts folder lists to and from their property list form and edits them as plain values. The
 * path identifies an entry throughout: decode and added keep the first entry of a path, while
 * removed and moved look entries up by it. An edit that does not apply returns the list unchanged,
 * which lets the caller compare before and after to decide whether to write.
 */
#include "Settings/FolderRules.h"

#include <algorithm>
#include <unordered_set>

#include "Platform/SystemLocations.h"

using Platform::PlistValue;

namespace FolderRules {

std::string downloadsPath() {
    return Platform::SystemLocations::current().downloadsFolder;
}

std::vector<BarFolder> decode(const PlistValue& stored) {
    const PlistValue::Array* array = stored.asArray();
    if (!array) return {};
    // One element of the wrong type rejects the whole list, whereas a dictionary without a usable
    // path is only skipped below.
    for (const auto& element : *array)
        if (!element.asDictionary()) return {};

    std::vector<BarFolder> list;
    std::unordered_set<std::string> seen;
    for (const auto& element : *array) {
        const auto& record = *element.asDictionary();
        auto path = record.find("path");
        if (path == record.end() || !path->second.asString() || path->second.asString()->empty()) continue;
        if (!seen.insert(*path->second.asString()).second) continue;
        BarFolder folder{*path->second.asString(), std::nullopt};
        // A bookmark of the wrong type is ignored and the entry stays, found by its path alone.
        if (auto bookmark = record.find("bookmark"); bookmark != record.end() && bookmark->second.asData())
            folder.bookmark = bookmark->second.asData()->bytes;
        list.push_back(std::move(folder));
    }
    return list;
}

PlistValue encode(const std::vector<BarFolder>& list) {
    PlistValue::Array array;
    for (const auto& folder : list) {
        PlistValue::Dictionary record{{"path", folder.path}};
        if (folder.bookmark) record["bookmark"] = PlistValue::Data{*folder.bookmark};
        array.emplace_back(std::move(record));
    }
    return array;
}

std::vector<BarFolder> added(std::vector<BarFolder> list, const BarFolder& folder) {
    if (std::none_of(list.begin(), list.end(), [&](const BarFolder& f) { return f.path == folder.path; }))
        list.push_back(folder);
    return list;
}

std::vector<BarFolder> removed(std::vector<BarFolder> list, const std::string& path) {
    std::erase_if(list, [&](const BarFolder& f) { return f.path == path; });
    return list;
}

std::vector<BarFolder> moved(std::vector<BarFolder> list, const std::string& path, int offset) {
    auto it = std::find_if(list.begin(), list.end(), [&](const BarFolder& f) { return f.path == path; });
    if (it == list.end()) return list;
    const int64_t from = it - list.begin();
    // The clamp lets a large offset mean the first or last place. Moving A by 1 in [A, B, C] gives
    // to = 1; erasing leaves [B, C], and inserting at 1 gives [B, A, C].
    const int64_t to = std::clamp<int64_t>(from + offset, 0, static_cast<int64_t>(list.size()) - 1);
    if (to == from) return list;
    BarFolder folder = std::move(*it);
    list.erase(it);
    list.insert(list.begin() + to, std::move(folder));
    return list;
}

} // namespace FolderRules
