/*
 * Turns the window server's property lists about Spaces into typed results. The functions that
 * read the display list first check its shape with displayEntries(), after which its elements can
 * be used as dictionaries without another test. Numbers go through PlistNumbers::exact, and one it
 * does not accept is treated as absent.
 */
#include "Engine/Sensing/SpaceInfo.h"

#include "Engine/Rules/BarKeyRules.h"
#include "Engine/Rules/PlistNumbers.h"

using Platform::PlistValue;
namespace Key = Platform::SpacesKey;

namespace SpaceInfo {
namespace {

// The pointer leads into the dictionary, so callers keep the fetched value in a local for as long
// as they use it.
const PlistValue* find(const PlistValue::Dictionary& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() ? nullptr : &it->second;
}

// Read as a number the way the window server's numbers bridge: a whole number in range.
std::optional<int64_t> number(const PlistValue::Dictionary& d, const char* key) {
    const auto* v = find(d, key);
    return v ? PlistNumbers::exact<int64_t>(*v) : std::nullopt;
}

// The second key is read only when the first is absent or not an exact whole number.
std::optional<int64_t> spaceID(const PlistValue::Dictionary& space) {
    if (auto id = number(space, Key::managedSpaceID)) return id;
    return number(space, Key::id64);
}

// A list whose every element is a dictionary; else nothing.
const PlistValue::Array* displayEntries(const PlistValue& value) {
    // One element of another kind rejects the whole list, while an empty list passes and comes
    // back as a non-null pointer.
    const auto* list = value.asArray();
    if (!list) return nullptr;
    for (const auto& e : *list)
        if (!e.asDictionary()) return nullptr;
    return list;
}

} // namespace

std::unordered_map<uint32_t, DisplayDesktops> desktops(const Platform::WindowServer& ws,
                                                       const std::vector<uint32_t>& displayIDs) {
    const PlistValue spaces = ws.managedDisplaySpaces();
    if (!displayEntries(spaces)) return {};
    // The pairs lead back from a UUID to its display id, since the parsed result is looked up by
    // UUID. A display without a UUID cannot be matched and is left out.
    std::vector<std::pair<uint32_t, std::string>> uuids;
    std::vector<std::string> texts;
    for (uint32_t id : displayIDs) {
        if (auto uuid = ws.displayUUID(id)) {
            uuids.emplace_back(id, *uuid);
            texts.push_back(*uuid);
        }
    }
    const auto mainUUID = ws.displayUUID(ws.mainDisplay());
    const auto parsed = BarKeyRules::parse(spaces, texts, mainUUID);
    std::unordered_map<uint32_t, DisplayDesktops> result;
    for (const auto& [id, uuid] : uuids)
        if (auto it = parsed.find(uuid); it != parsed.end()) result.emplace(id, it->second);
    return result;
}

std::optional<Current> current(const Platform::WindowServer& ws, uint32_t displayID) {
    const PlistValue spaces = ws.managedDisplaySpaces();
    const auto* entries = displayEntries(spaces);
    if (!entries) return std::nullopt;
    const auto uuid = ws.displayUUID(displayID);
    const bool isMain = displayID == ws.mainDisplay();
    for (const auto& value : *entries) {
        const auto& entry = *value.asDictionary();
        const auto* identifier = find(entry, Key::displayIdentifier);
        const auto* text = identifier ? identifier->asString() : nullptr;
        if (!text) continue;
        // An entry belongs to the display if it carries its UUID or, for the main display alone,
        // the fixed main identifier. The second test works even when the UUID is unavailable.
        if (!((uuid && *text == *uuid) || (isMain && *text == Key::mainIdentifier))) continue;
        const auto* currentSpace = find(entry, Key::currentSpace);
        const auto* space = currentSpace ? currentSpace->asDictionary() : nullptr;
        // The first matching entry decides: if its Space is malformed the answer is nothing, and
        // later entries are not tried.
        if (!space) return std::nullopt;
        const auto id = spaceID(*space);
        const auto type = number(*space, Key::type);
        if (!id || !type) return std::nullopt;
        return Current{*id, *type};
    }
    return std::nullopt;
}

std::unordered_set<int64_t> fullScreenSpaceIDs(const Platform::WindowServer& ws) {
    std::unordered_set<int64_t> ids;
    const PlistValue spaces = ws.managedDisplaySpaces();
    const auto* entries = displayEntries(spaces);
    if (!entries) return ids;
    for (const auto& value : *entries) {
        const auto* list = find(*value.asDictionary(), Key::spaces);
        const auto* array = list ? displayEntries(*list) : nullptr; // malformed counts as empty
        // A malformed Space list costs only this display its entries; the other displays are still
        // read.
        if (!array) continue;
        for (const auto& s : *array) {
            const auto* space = s.asDictionary();
            // An absent type compares unequal to fullScreen, so that Space is skipped.
            if (number(*space, Key::type) != Platform::SpaceType::fullScreen) continue;
            if (auto id = spaceID(*space)) ids.insert(*id);
        }
    }
    return ids;
}

std::vector<int64_t> spaceIDs(const Platform::WindowServer& ws, uint32_t windowID) {
    const PlistValue answer = ws.spacesForWindows({windowID}, Platform::allSpacesMask);
    const auto* list = answer.asArray();
    if (!list) return {};
    std::vector<int64_t> ids;
    ids.reserve(list->size());
    for (const auto& v : *list) {
        auto id = PlistNumbers::exact<int64_t>(v);
        // One unreadable id voids the whole answer, so a caller does not take a partial list for a
        // complete one.
        if (!id) return {};
        ids.push_back(*id);
    }
    return ids;
}

} // namespace SpaceInfo
