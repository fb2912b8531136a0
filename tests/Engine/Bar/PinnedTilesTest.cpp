#include <gtest/gtest.h>

#include "Engine/Bar/PinnedTiles.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PinnedTilesTestFile {

namespace {

using Units = std::vector<PinnedGroups::Unit>;
using IDs = std::vector<std::string>;
using Tiles = std::vector<PinnedTiles::Tile>;

PinnedGroups::Unit single(const std::string& id) {
    return {{PinnedApp{id, "/Applications/" + id + ".app", std::nullopt}}, std::nullopt};
}

PinnedGroups::Unit group(const std::string& groupID, const IDs& ids) {
    PinnedGroups::Unit unit;
    unit.groupID = groupID;
    for (const auto& id : ids)
        unit.members.push_back({id, "/Applications/" + id + ".app", groupID});
    return unit;
}

PinnedTiles::Tile tile(std::size_t item) {
    return {std::nullopt, {item}};
}

PinnedTiles::Tile groupTile(const std::string& groupID, std::vector<std::size_t> items) {
    return {groupID, std::move(items)};
}

} // namespace

TEST(PinnedTiles, Arrange) {
    struct Row {
        const char* name;
        Units units;
        IDs shown;
        Tiles want;
    };
    const Row rows[] = {
        {"no group: every shown item its own tile, in the shown order",
         {single("a"), single("b"), single("c")},
         {"a", "c"},
         {tile(0), tile(1)}},
        {"no group and nothing shown", {single("a")}, {}, {}},
        {"a group of two shown: one tile of both, in the group's order",
         {single("a"), group("g", {"c", "b"})},
         {"a", "b", "c"},
         {tile(0), groupTile("g", {2, 1})}},
        {"a group whose member is not found: a tile of the one shown",
         {group("g", {"b", "gone"}), single("a")},
         {"b", "a"},
         {groupTile("g", {0}), tile(1)}},
        {"a group of which nothing is shown has no tile",
         {single("a"), group("g", {"x", "y"}), single("b")},
         {"a", "b"},
         {tile(0), tile(1)}},
        {"beside a group, a single app not found has no tile",
         {single("gone"), group("g", {"a", "b"})},
         {"a", "b"},
         {groupTile("g", {0, 1})}},
        {"the stored order, not the shown one",
         {group("g", {"a", "b"}), single("c")},
         {"c", "b", "a"},
         {groupTile("g", {2, 1}), tile(0)}},
        {"an app shown twice stands for itself where it is first shown",
         {group("g", {"a", "b"})},
         {"a", "b", "a"},
         {groupTile("g", {0, 1})}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PinnedTiles::arrange(r.units, r.shown), r.want) << r.name;
}

} // namespace PinnedTilesTestFile
