/*
 * Matches stored units against the shown items and emits tiles that refer to those items by index.
 */
#include "Engine/Bar/PinnedTiles.h"

#include <algorithm>
#include <unordered_map>

namespace PinnedTiles {

std::vector<Tile> arrange(const std::vector<PinnedGroups::Unit>& units,
                          const std::vector<std::string>& shownIDs) {
    std::vector<Tile> tiles;
    // Without groups the units are not consulted further, so an app shown twice keeps two tiles.
    if (std::none_of(units.begin(), units.end(), [](const auto& u) { return u.groupID.has_value(); })) {
        for (std::size_t i = 0; i < shownIDs.size(); ++i)
            tiles.push_back({std::nullopt, {i}});
        return tiles;
    }
    // An app shown twice stands for itself once, where it is first shown.
    std::unordered_map<std::string, std::size_t> indexOf;
    // try_emplace leaves an existing entry alone, which keeps the first index.
    for (std::size_t i = 0; i < shownIDs.size(); ++i)
        indexOf.try_emplace(shownIDs[i], i);
    // From here the stored order decides the tile order, and shown items that no unit names get no
    // tile.
    for (const auto& unit : units) {
        std::vector<std::size_t> found;
        for (const auto& member : unit.members)
            if (auto it = indexOf.find(member.bundleID); it != indexOf.end()) found.push_back(it->second);
        if (found.empty()) continue;
        if (unit.groupID)
            tiles.push_back({unit.groupID, std::move(found)});
        else
            tiles.push_back({std::nullopt, {found.front()}});
    }
    return tiles;
}

} // namespace PinnedTiles
