/*
 * Reads the system's property list of desktops into one record per display, then turns those
 * records into named choices and picks a default among them. Parsing is lenient: a malformed
 * desktop is dropped alone and a display without a usable entry is left out, so later steps must
 * expect gaps. The records are keyed by display uuid, which is how the choices find the desktops
 * of each display again.
 */
#include "Engine/Rules/BarKeyRules.h"

#include <cmath>

#include "Engine/Rules/DisplayNaming.h"

namespace BarKeyRules {

namespace {

using Platform::PlistValue;

// Integers as they are; doubles truncated when they fit. Bools, NaN and out-of-range values are no number.
std::optional<int64_t> integerValue(const PlistValue* v) {
    if (!v) return std::nullopt;
    if (auto i = v->asInteger()) return i;
    if (auto d = v->asDouble()) {
        // The bounds are -2^63 and 2^63. The upper one is excluded because 2^63 itself does not
        // fit, and converting a value out of range is undefined. Within them, -3.7 becomes -3.
        if (!std::isfinite(*d) || *d < -9.2233720368547758e18 || *d >= 9.2233720368547758e18)
            return std::nullopt;
        return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}

const PlistValue* field(const PlistValue::Dictionary& d, const char* name) {
    auto it = d.find(name);
    return it == d.end() ? nullptr : &it->second;
}

// The result points into `entries`, so it is valid only while that array lives.
const PlistValue::Dictionary* findEntry(const PlistValue::Array& entries, const std::string& identifier) {
    for (const auto& entry : entries) {
        const auto* dict = entry.asDictionary();
        if (!dict) continue;
        const auto* id = field(*dict, "Display Identifier");
        if (id && id->asString() && *id->asString() == identifier) return dict;
    }
    return nullptr;
}

} // namespace

std::optional<DesktopRow> row(const PlistValue& space) {
    const auto* dict = space.asDictionary();
    if (!dict) return std::nullopt;
    auto spaceID = integerValue(field(*dict, "ManagedSpaceID"));
    // Also tried when the first field is present but is not a usable number.
    if (!spaceID) spaceID = integerValue(field(*dict, "id64"));
    if (!spaceID) return std::nullopt;
    const auto type = integerValue(field(*dict, "type"));
    if (!type) return std::nullopt;
    // Kept when the uuid is missing, empty or not a string, so the row still has an id to build a
    // key from.
    std::string desktopID = "first";
    if (const auto* uuid = field(*dict, "uuid"); uuid && uuid->asString() && !uuid->asString()->empty())
        desktopID = *uuid->asString();
    return DesktopRow{desktopID, *spaceID, *type};
}

std::unordered_map<std::string, DisplayDesktops> parse(const PlistValue& spaces,
                                                       const std::vector<std::string>& displayUUIDs,
                                                       const std::optional<std::string>& mainUUID) {
    std::unordered_map<std::string, DisplayDesktops> result;
    // Stands in for input that is not an array; the lookups then find nothing and the result is
    // empty.
    static const PlistValue::Array none;
    const PlistValue::Array& entries = spaces.asArray() ? *spaces.asArray() : none;

    for (const auto& uuid : displayUUIDs) {
        if (result.count(uuid)) continue;
        const PlistValue::Dictionary* entry = findEntry(entries, uuid);
        if (!entry && mainUUID && *mainUUID == uuid && !entries.empty()) entry = findEntry(entries, "Main");
        // Last resort after the exact identifier and "Main": a sole entry is taken whatever its
        // identifier says. Two displays asked for with one dictionary in the list therefore both
        // get its desktops, each under its own uuid.
        if (!entry && entries.size() == 1) entry = entries.front().asDictionary();
        if (!entry) continue;

        DisplayDesktops desktops;
        desktops.displayUUID = uuid;
        if (const auto* list = field(*entry, "Spaces"); list && list->asArray())
            for (const auto& space : *list->asArray())
                if (auto r = row(space)) desktops.desktops.push_back(*r);
        // `current` stays empty when the field is absent or `row` rejects it; the display is still
        // recorded.
        if (const auto* current = field(*entry, "Current Space")) desktops.current = row(*current);
        result.emplace(uuid, std::move(desktops));
    }
    return result;
}

std::vector<BarChoice> choices(const std::vector<Display>& displays,
                               const std::unordered_map<std::string, DisplayDesktops>& desktops) {
    std::vector<std::string> names;
    names.reserve(displays.size());
    for (const auto& d : displays)
        names.push_back(d.name);
    // Indexed below by display position, so it must hold one name per display in the same order,
    // including displays that are skipped.
    const auto unique = DisplayNaming::uniqueNames(names);

    std::vector<BarChoice> out;
    for (size_t i = 0; i < displays.size(); ++i) {
        auto it = desktops.find(displays[i].uuid);
        if (it == desktops.end()) continue;
        // Restarts for each display and counts normal desktops only: two on A and one on B give
        // "Desktop 1 on A", "Desktop 2 on A", "Desktop 1 on B".
        int number = 0;
        for (const auto& key : it->second.normalKeys())
            out.push_back(BarChoice{key, "Desktop " + std::to_string(++number) + " on " + unique[i]});
    }
    return out;
}

std::optional<BarKey> defaultKey(const std::vector<BarChoice>& choices, const std::optional<BarKey>& pointer,
                                 const std::optional<BarKey>& main) {
    // Both preferences must be among the choices, so a returned key is always one that is offered.
    auto offered = [&](const std::optional<BarKey>& key) {
        if (!key) return false;
        for (const auto& c : choices)
            if (c.key == *key) return true;
        return false;
    };
    if (offered(pointer)) return pointer;
    if (offered(main)) return main;
    if (!choices.empty()) return choices.front().key;
    return std::nullopt;
}

} // namespace BarKeyRules
