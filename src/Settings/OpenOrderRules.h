#pragma once
#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/PlistValue.h"

/// The user's order of the open (running, unpinned) apps of a bar, as a list of bundle identifiers saved per
/// bar.
namespace OpenOrderRules {

/// `items` with those named in `saved` first, in saved order (two items of one identifier in incoming
/// order), then all others in incoming order. `id` gives an item's identifier (std::optional<std::string>).
template <class T, class IdOf>
std::vector<T> ordered(const std::vector<T>& items, IdOf id, const std::vector<std::string>& saved) {
    if (saved.empty()) return items;
    std::unordered_map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < saved.size(); ++i)
        rank.try_emplace(saved[i], i);

    struct Ranked {
        std::optional<std::size_t> rank;
        std::size_t position;
    };
    std::vector<Ranked> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::optional<std::string> identifier = id(items[i]);
        std::optional<std::size_t> r;
        if (identifier) {
            if (auto it = rank.find(*identifier); it != rank.end()) r = it->second;
        }
        keys.push_back({r, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank.has_value() != b.rank.has_value()) return a.rank.has_value();
        if (a.rank && *a.rank != *b.rank) return *a.rank < *b.rank;
        return a.position < b.position;
    });
    std::vector<T> result;
    result.reserve(items.size());
    for (const auto& k : keys)
        result.push_back(items[k.position]);
    return result;
}

/// The new saved order after `visible` was shown: the places that shown apps held in `saved` are
/// refilled in the new order, apps not shown now keep their places (once each), new apps go last.
std::vector<std::string> merged(const std::vector<std::string>& saved,
                                const std::vector<std::string>& visible);

/// The saved orders of all bars from the stored value (bar key text -> bundle identifiers). Wrong
/// shapes read as nothing; empty texts and repeats are dropped, and so are lists left empty.
std::map<std::string, std::vector<std::string>> decodeAll(const Platform::PlistValue& value);

} // namespace OpenOrderRules
