#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Model/PinnedApp.h"

/// Gathering pinned apps into groups. A group is two or more apps of one bar's list that carry the
/// same group ID; it shows as one tile in one pinned slot (a unit). A list as these rules leave it has
/// no group of one and keeps the members of a group next to each other.
namespace PinnedGroups {

/// One slot of the pinned area: a single app, or the apps of a group in their order.
struct Unit {
    std::vector<PinnedApp> members;
    std::optional<std::string> groupID; // present only for a group

    bool operator==(const Unit&) const = default;
};

/// "group:" + group ID for a group, else the bundle ID of the first member ("" without members).
std::string unitID(const Unit& unit);

/// The units of a list: a group stands where its first member stands, members in list order, wherever
/// they are scattered; an app whose group ID no other app carries is a single unit (and keeps its ID).
std::vector<Unit> units(const std::vector<PinnedApp>& list);

/// The list of `units` in normal form: only members of a group of two or more keep a group ID.
std::vector<PinnedApp> flatten(const std::vector<Unit>& units);

/// The list after the single app `dragged` was dropped onto the unit `onto` (both unit IDs): it joins
/// that group, or forms the group `newGroupID` with that app, at the target's place. Absent when not allowed.
std::optional<std::vector<PinnedApp>> grouping(const std::vector<PinnedApp>& list, const std::string& dragged,
                                               const std::string& onto, const std::string& newGroupID);

/// The list with the group `groupID` replaced by its members as single apps, at the group's place.
std::vector<PinnedApp> ungrouped(const std::vector<PinnedApp>& list, const std::string& groupID);

/// The list after the app `bundleID` was dragged out of its group and dropped before the unit the bar
/// shows at `atVisibleIndex` (the end when there is none). Absent when the app is not in a group.
std::optional<std::vector<PinnedApp>> takingOut(const std::vector<PinnedApp>& list,
                                                const std::string& bundleID, int atVisibleIndex,
                                                const std::vector<std::string>& visibleIDs);

/// A group name as typed, cleaned: no control or format characters, trimmed, at most 40 characters;
/// absent when nothing is left.
std::optional<std::string> cleanName(const std::optional<std::string>& name);

} // namespace PinnedGroups
