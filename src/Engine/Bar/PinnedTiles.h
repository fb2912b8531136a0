#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Settings/PinnedGroups.h"

/// How a bar's pinned items become its tiles: a group of the stored list is one tile of its members
/// the bar shows, in the group's order; a single app is its own tile; a unit of which the bar shows
/// nothing (its apps not found) has no tile.
namespace PinnedTiles {

struct Tile {
    /// Present for a group's tile.
    std::optional<std::string> groupID;
    /// The shown items the tile stands for, as indexes into the shown list; one for a single app.
    std::vector<std::size_t> items;

    bool operator==(const Tile&) const = default;
};

/// The tiles of the stored `units` for the items the bar shows (their bundle IDs, in the bar's order).
/// Without any group every shown item is its own tile, in the shown order.
std::vector<Tile> arrange(const std::vector<PinnedGroups::Unit>& units,
                          const std::vector<std::string>& shownIDs);

} // namespace PinnedTiles
