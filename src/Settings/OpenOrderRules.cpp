/*
 * Merges a newly shown app order into a saved one and decodes the saved orders of all bars,
 * dropping repeats in both.
 */
#include "Settings/OpenOrderRules.h"

#include <set>

namespace OpenOrderRules {

// Walks the saved order and fills each slot of a shown app with the next app of the new order.
// With saved [A, B, C, D] and visible [D, B, E], A and C stay, the slots of B and D take D and B,
// and E goes last: [A, D, C, B, E].
std::vector<std::string> merged(const std::vector<std::string>& saved,
                                const std::vector<std::string>& visible) {
    std::vector<std::string> shown;
    std::set<std::string> shownSet;
    for (const auto& id : visible)
        if (shownSet.insert(id).second) shown.push_back(id);

    std::vector<std::string> result;
    std::set<std::string> held;
    std::size_t cursor = 0;
    for (const auto& id : saved) {
        if (shownSet.count(id)) {
            // Repeats in the saved list can offer more slots than there are shown apps; the extra
            // slots vanish.
            if (cursor < shown.size()) {
                result.push_back(shown[cursor]);
                held.insert(shown[cursor]);
                ++cursor;
            }
        } else if (held.insert(id).second) {
            result.push_back(id);
        }
    }
    for (; cursor < shown.size(); ++cursor)
        result.push_back(shown[cursor]);
    return result;
}

std::map<std::string, std::vector<std::string>> decodeAll(const Platform::PlistValue& value) {
    std::map<std::string, std::vector<std::string>> result;
    const auto* dict = value.asDictionary();
    if (!dict) return result;
    for (const auto& [key, entry] : *dict) {
        const auto* array = entry.asArray();
        if (!array) continue;
        const bool allTexts = std::all_of(array->begin(), array->end(), [](const Platform::PlistValue& v) {
            return v.asString() != nullptr;
        });
        // One element that is not text discards this bar's whole order, but not those of other
        // bars.
        if (!allTexts) continue;
        std::vector<std::string> ids;
        std::set<std::string> seen;
        for (const auto& v : *array) {
            const std::string& id = *v.asString();
            if (!id.empty() && seen.insert(id).second) ids.push_back(id);
        }
        if (!ids.empty()) result.emplace(key, std::move(ids));
    }
    return result;
}

} // namespace OpenOrderRules
