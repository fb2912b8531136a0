/*
 * Treats a flat list of pinned apps as a row of units, each a single app or a group, and edits
 * that row. The edits follow one path: units builds the row, the edit changes it, and flatten
 * turns it back into a list. A group needs at least two members, a rule that units applies on the
 * way in and flatten on the way out, so the edits need not dissolve small groups themselves.
 */
#include "Settings/PinnedGroups.h"

#include <algorithm>
#include <map>

#include "Model/UnicodeText.h"

namespace PinnedGroups {

namespace {

// Keeps group IDs apart from bundle IDs, since unit IDs of both kinds are compared as plain text.
constexpr const char* groupPrefix = "group:";
constexpr std::size_t maxNameLength = 40;

bool isGroup(const Unit& unit) {
    return unit.groupID.has_value();
}

Unit single(PinnedApp app) {
    return Unit{{std::move(app)}, std::nullopt};
}

} // namespace

std::string unitID(const Unit& unit) {
    if (unit.groupID) return groupPrefix + *unit.groupID;
    return unit.members.empty() ? std::string() : unit.members.front().bundleID;
}

// A group stands where its first member is, and later members are pulled up to it. With a and c in
// group g, b ungrouped and d alone in group h, the list a, b, c, d gives the units {a, c}, b, d.
std::vector<Unit> units(const std::vector<PinnedApp>& list) {
    std::map<std::string, int> carriers;
    for (const auto& app : list)
        if (app.group) ++carriers[*app.group];

    std::vector<Unit> result;
    std::map<std::string, std::size_t> groupUnit; // group ID -> index in result
    for (const auto& app : list) {
        if (app.group && carriers[*app.group] >= 2) {
            auto [it, created] = groupUnit.try_emplace(*app.group, result.size());
            if (created) result.push_back(Unit{{}, app.group});
            result[it->second].members.push_back(app);
        } else {
            result.push_back(single(app));
        }
    }
    return result;
}

std::vector<PinnedApp> flatten(const std::vector<Unit>& units) {
    std::vector<PinnedApp> list;
    for (const auto& unit : units) {
        // A group ID left on fewer than two members is dropped here, also when the single app
        // itself still carries one.
        const bool grouped = unit.groupID && unit.members.size() >= 2;
        for (const auto& member : unit.members)
            list.push_back({member.bundleID, member.path, grouped ? unit.groupID : std::nullopt});
    }
    return list;
}

std::optional<std::vector<PinnedApp>> grouping(const std::vector<PinnedApp>& list, const std::string& dragged,
                                               const std::string& onto, const std::string& newGroupID) {
    std::vector<Unit> all = units(list);
    if (dragged == onto) return std::nullopt;

    const auto draggedIt = std::find_if(all.begin(), all.end(),
                                        [&](const Unit& u) { return unitID(u) == dragged && !isGroup(u); });
    if (draggedIt == all.end()) return std::nullopt;
    const auto targetIt =
        std::find_if(all.begin(), all.end(), [&](const Unit& u) { return unitID(u) == onto; });
    if (targetIt == all.end()) return std::nullopt;

    // Copied, because the unit it comes from is erased below.
    const PinnedApp draggedApp = draggedIt->members.front();
    if (isGroup(*targetIt)) {
        targetIt->members.push_back(draggedApp);
    } else {
        targetIt->members = {targetIt->members.front(), draggedApp};
        targetIt->groupID = newGroupID;
    }
    // Erased only after the target was changed, since erasing from the vector invalidates
    // iterators behind that point. The two units differ because their IDs do.
    all.erase(draggedIt);
    return flatten(all);
}

std::vector<PinnedApp> ungrouped(const std::vector<PinnedApp>& list, const std::string& groupID) {
    std::vector<Unit> result;
    for (auto& unit : units(list)) {
        if (unit.groupID == groupID) {
            for (auto& member : unit.members)
                result.push_back(single(std::move(member)));
        } else {
            result.push_back(std::move(unit));
        }
    }
    return flatten(result);
}

std::optional<std::vector<PinnedApp>> takingOut(const std::vector<PinnedApp>& list,
                                                const std::string& bundleID, int atVisibleIndex,
                                                const std::vector<std::string>& visibleIDs) {
    std::vector<Unit> all = units(list);
    const auto hasApp = [&](const PinnedApp& m) { return m.bundleID == bundleID; };
    const auto group = std::find_if(all.begin(), all.end(), [&](const Unit& u) {
        return isGroup(u) && std::any_of(u.members.begin(), u.members.end(), hasApp);
    });
    if (group == all.end()) return std::nullopt;

    const PinnedApp& first = *std::find_if(group->members.begin(), group->members.end(), hasApp);
    PinnedApp taken{first.bundleID, first.path, std::nullopt};
    // The group keeps its ID even with one member left, so the search below still finds it under
    // the unit ID that was visible.
    std::erase_if(group->members, hasApp);

    auto place = all.end();
    if (atVisibleIndex >= 0 && static_cast<std::size_t>(atVisibleIndex) < visibleIDs.size()) {
        const std::string& shown = visibleIDs[static_cast<std::size_t>(atVisibleIndex)];
        place = std::find_if(all.begin(), all.end(), [&](const Unit& u) { return unitID(u) == shown; });
    }
    // The app goes in front of the unit shown at the index, or last if there is none. Taking a out
    // of the group {a, b} at index 1, with the group and c visible, gives b, a, c, and flatten
    // then makes b a single app.
    all.insert(place, single(std::move(taken)));
    return flatten(all);
}

std::optional<std::string> cleanName(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    const std::string clean = UnicodeText::trimmed(UnicodeText::removingFormatCharacters(*name, true));
    // A name with nothing visible left counts as absent, which makes the callers in
    // PinnedAppsStore use their fallback.
    if (clean.empty()) return std::nullopt;
    // Trimmed again: a cut that lands on a blank would leave one at the end, and the stored
    // name would not read back as itself.
    return UnicodeText::trimmed(UnicodeText::prefix(clean, maxNameLength));
}

} // namespace PinnedGroups
