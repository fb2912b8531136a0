/*
 * Checks how a flat list of pinned apps, each with an optional group ID, becomes shown units and
 * back, and how dragging, dissolving and taking out members rewrite that list. `units` gathers
 * apps that share an ID into one unit at the place of the first of them, and `flatten` writes
 * units back as a list in which a lone app carries no group ID. Grouping and taking out give
 * nullopt when they cannot be done, not the old list. Units are named by strings: `group:` plus
 * the group ID, or the bare bundle ID of a single app.
 */
#include "Settings/PinnedGroups.h"

#include <algorithm>
#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PinnedGroupsTestFile {

using PinnedGroups::Unit;
using List = std::vector<PinnedApp>;

namespace {

PinnedApp app(const std::string& id, std::optional<std::string> group = std::nullopt) {
    return {id, "/Applications/" + id + ".app", std::move(group)};
}

std::vector<std::string> unitIDs(const List& list) {
    std::vector<std::string> ids;
    for (const auto& u : PinnedGroups::units(list))
        ids.push_back(PinnedGroups::unitID(u));
    return ids;
}

} // namespace

TEST(PinnedGroups, UnitsGatherScatteredGroupsAndFlattenNormalises) {
    const List scattered = {app("A", "g1"), app("B"), app("C", "g1"), app("D", "g2"), app("E", "g1")};
    const auto units = PinnedGroups::units(scattered);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0], (Unit{{app("A", "g1"), app("C", "g1"), app("E", "g1")}, "g1"}));
    EXPECT_EQ(units[1], (Unit{{app("B")}, std::nullopt}));
    // A group of one is shown as a single app, but the app keeps its stale ID until flattened.
    EXPECT_EQ(units[2], (Unit{{app("D", "g2")}, std::nullopt}));
    // D still carries g2 in the list, yet its unit is called D and not group:g2, because a group
    // needs two apps.
    EXPECT_EQ(unitIDs(scattered), (std::vector<std::string>{"group:g1", "B", "D"}));

    // The lone D loses g2 here, which is why the normal list differs from the scattered one in
    // more than order.
    const List normal = PinnedGroups::flatten(units);
    EXPECT_EQ(normal, (List{app("A", "g1"), app("C", "g1"), app("E", "g1"), app("B"), app("D")}));
    EXPECT_EQ(PinnedGroups::flatten(PinnedGroups::units(normal)), normal); // normal form is a fixed point
}

TEST(PinnedGroups, FlattenDropsGroupIDOfShrunkGroups) {
    // The unit decides the group ID, not the app: A is alone and loses x although its unit says g,
    // B's y is overwritten with g2, and the empty unit leaves nothing behind.
    const std::vector<Unit> units = {{{app("A", "x")}, "g"}, {{app("B", "y"), app("C")}, "g2"}, {{}, "g3"}};
    EXPECT_EQ(PinnedGroups::flatten(units), (List{app("A"), app("B", "g2"), app("C", "g2")}));
}

TEST(PinnedGroups, Grouping) {
    struct Row {
        const char* name;
        List list;
        std::string dragged, onto;
        std::optional<List> want;
    };
    // X is the ID offered for a new group, so it shows up where two single apps meet; joining g
    // keeps g. In the third row A is taken out first, leaving B and C, then the group forms where
    // C stands, giving B, C, A.
    const Row rows[] = {
        {"single onto single forms a group at the target",
         {app("A"), app("B"), app("C")},
         "C",
         "A",
         List{app("A", "X"), app("C", "X"), app("B")}},
        {"single onto a group joins it at the end",
         {app("A", "g"), app("B", "g"), app("C")},
         "C",
         "group:g",
         List{app("A", "g"), app("B", "g"), app("C", "g")}},
        {"target after the dragged app",
         {app("A"), app("B"), app("C")},
         "A",
         "C",
         List{app("B"), app("C", "X"), app("A", "X")}},
        {"a group cannot be dragged", {app("A", "g"), app("B", "g"), app("C")}, "group:g", "C", std::nullopt},
        {"a member is not a unit of its own",
         {app("A", "g"), app("B", "g"), app("C")},
         "A",
         "C",
         std::nullopt},
        {"onto itself", {app("A"), app("B")}, "A", "A", std::nullopt},
        {"unknown target", {app("A"), app("B")}, "A", "Z", std::nullopt},
        {"unknown dragged", {app("A"), app("B")}, "Z", "A", std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PinnedGroups::grouping(r.list, r.dragged, r.onto, "X"), r.want) << r.name;
}

TEST(PinnedGroups, GroupingThenUngroupingRestoresTheOrder) {
    // A group forms at its target's place with the dragged app behind the target, so dissolving it gives
    // the list with the dragged app moved right behind the target: the original order whenever the app
    // came from there, and the other apps never move relative to each other.
    const List start = {app("A"), app("B"), app("C"), app("D"), app("E")};
    for (std::size_t target = 0; target < start.size(); ++target) {
        for (std::size_t dragged = 0; dragged < start.size(); ++dragged) {
            if (dragged == target) continue;
            const auto grouped =
                PinnedGroups::grouping(start, start[dragged].bundleID, start[target].bundleID, "X");
            ASSERT_TRUE(grouped);
            EXPECT_EQ(PinnedGroups::units(*grouped).size(), start.size() - 1);
            List want = start;
            want.erase(want.begin() + static_cast<long>(dragged));
            // The target is looked up again because erasing shifts it when the dragged app stood
            // before it. With A dragged onto D the list becomes B, C, D, E, D is found at index 2,
            // and A goes in at 3.
            const auto at = std::find(want.begin(), want.end(), start[target]);
            want.insert(at + 1, start[dragged]);
            EXPECT_EQ(PinnedGroups::ungrouped(*grouped, "X"), want) << dragged << " onto " << target;
            if (dragged == target + 1) {
                EXPECT_EQ(PinnedGroups::ungrouped(*grouped, "X"), start);
            }
        }
    }

    // A grown group dissolves the same way; another group stays; an unknown ID only normalises.
    const auto grown =
        PinnedGroups::grouping(*PinnedGroups::grouping(start, "C", "B", "X"), "D", "group:X", "Y");
    ASSERT_TRUE(grown);
    // D joins the existing X, so the offered Y appears nowhere in the result.
    EXPECT_EQ(unitIDs(*grown), (std::vector<std::string>{"A", "group:X", "E"}));
    EXPECT_EQ(PinnedGroups::ungrouped(*grown, "X"), start);
    // E is alone in z, so it loses that ID in both calls below although neither names it.
    const List two = {app("A", "g"), app("B", "g"), app("C", "h"), app("D", "h"), app("E", "z")};
    EXPECT_EQ(PinnedGroups::ungrouped(two, "g"),
              (List{app("A"), app("B"), app("C", "h"), app("D", "h"), app("E")}));
    EXPECT_EQ(PinnedGroups::ungrouped(two, "nope"), PinnedGroups::flatten(PinnedGroups::units(two)));
}

TEST(PinnedGroups, TakingOut) {
    // The slots as seen before the app leaves: an index of 0 means in front of group g, 1 in front
    // of D.
    const std::vector<std::string> shown = {"group:g", "D"};
    struct Row {
        const char* name;
        List list;
        std::string bundleID;
        int index;
        std::optional<List> want;
    };
    // In the second row A leaves g and slot 1 is D, so the result is B, C, A, D. Taking one app
    // out of a pair leaves the other without a group ID, and nullopt marks an app that had no
    // group to leave.
    const Row rows[] = {
        {"before the group it left",
         {app("A", "g"), app("B", "g"), app("C", "g"), app("D")},
         "B",
         0,
         List{app("B"), app("A", "g"), app("C", "g"), app("D")}},
        {"before a later unit",
         {app("A", "g"), app("B", "g"), app("C", "g"), app("D")},
         "A",
         1,
         List{app("B", "g"), app("C", "g"), app("A"), app("D")}},
        {"index out of range goes to the end; a group of two dissolves",
         {app("A", "g"), app("B", "g"), app("D")},
         "A",
         5,
         List{app("B"), app("D"), app("A")}},
        {"negative index goes to the end",
         {app("A", "g"), app("B", "g"), app("D")},
         "B",
         -1,
         List{app("A"), app("D"), app("B")}},
        {"not in a group", {app("A", "g"), app("B", "g"), app("D")}, "D", 0, std::nullopt},
        {"group of one is no group", {app("A", "g"), app("D")}, "A", 0, std::nullopt},
        {"unknown app", {app("A", "g"), app("B", "g")}, "Z", 0, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PinnedGroups::takingOut(r.list, r.bundleID, r.index, shown), r.want) << r.name;
}

TEST(PinnedGroups, TakingOneOutOfAGroupOfTwoDissolvesIt) {
    const List list = {app("A"), app("B", "g"), app("C", "g")};
    const auto out = PinnedGroups::takingOut(list, "C", 0, {"A", "group:g"});
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, (List{app("C"), app("A"), app("B")}));
    for (const auto& u : PinnedGroups::units(*out))
        EXPECT_FALSE(u.groupID) << PinnedGroups::unitID(u);
}

TEST(PinnedGroups, CleanName) {
    struct Row {
        const char* name;
        std::optional<std::string> in, want;
    };
    const std::string fifty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
    const std::string flags = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"; // one flag: two scalars, one character
    std::string manyFlags;
    for (int i = 0; i < 45; ++i)
        manyFlags += flags;
    std::string fortyFlags;
    for (int i = 0; i < 40; ++i)
        fortyFlags += flags;
    // The blank left by a cut is trimmed too: 39 letters and a space make forty characters, and 39
    // remain. The Mailbox literal is split because a hex escape swallows the hex digits after it,
    // and the b of box is one.
    const Row rows[] = {
        {"absent", std::nullopt, std::nullopt},
        {"trimmed", "  Work \n", "Work"},
        {"fifty characters cut to forty", fifty, fifty.substr(0, 40)},
        {"tab inside removed", "Dev\ttools", "Devtools"},
        {"format characters removed",
         "\xE2\x80\x8E"
         "Mail\xE2\x80\x8B"
         "box",
         "Mailbox"},
        {"only blanks and controls", " \t\x01 \n", std::nullopt},
        {"empty", "", std::nullopt},
        {"cut counts characters, not scalars", manyFlags, fortyFlags},
        {"cut landing on a blank leaves none", fifty.substr(0, 39) + " and more", fifty.substr(0, 39)},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(PinnedGroups::cleanName(r.in), r.want) << r.name;
        // A cleaned name is stored and read back through the same cleaning.
        if (r.want) {
            // Cleaning twice must give the same name, or a stored name would change on being read.
            EXPECT_EQ(PinnedGroups::cleanName(r.want), r.want) << r.name;
        }
    }
}

} // namespace PinnedGroupsTestFile
