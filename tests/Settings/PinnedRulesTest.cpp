/*
 * Checks the rules for keeping pinned app lists: reading and writing them as property list values,
 * editing them, and carrying them over between bar keys. Decoding is where damaged data is
 * dropped, so it skips bad records, keeps one app per bundle ID and stops at `maxApps`. The
 * editing functions take a list and return a new one, equal to the old when nothing applies.
 * Reordering and shown slots use unit IDs, a bundle ID or `group:` plus a group ID, while stored
 * positions count single apps.
 */
#include "Settings/PinnedRules.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PinnedRulesTestFile {

using Platform::PlistValue;
using List = std::vector<PinnedApp>;

namespace {

PinnedApp app(const std::string& id, std::optional<std::string> group = std::nullopt) {
    return {id, "/Applications/" + id + ".app", std::move(group)};
}

// Takes the group as a PlistValue so that a wrong kind can be stored, and leaves the key out when
// there is none.
PlistValue record(const char* bundleID, const char* path, std::optional<PlistValue> group = std::nullopt) {
    PlistValue::Dictionary d{{"bundleID", bundleID}, {"path", path}};
    if (group) d.emplace("group", *group);
    return d;
}

} // namespace

TEST(PinnedRules, DecodeSkipsBadRecordsAndKeepsFirstOfABundleID) {
    // The first b has an empty path and is skipped without claiming the ID, so the later b is
    // kept, while the second a is a duplicate and goes. An empty or numeric group costs the app
    // its group, not its place.
    const PlistValue stored = PlistValue::Array{
        record("a", "/A.app", PlistValue("g")),
        record("b", ""),
        record("", "/X.app"),
        record("a", "/A2.app"),
        record("b", "/B.app", PlistValue("")),
        record("c", "/C.app", PlistValue(3)),
        PlistValue::Dictionary{{"bundleID", 5}, {"path", "/D.app"}},
    };
    EXPECT_EQ(PinnedRules::decode(stored),
              (List{{"a", "/A.app", "g"}, {"b", "/B.app", std::nullopt}, {"c", "/C.app", std::nullopt}}));
    // One element of the wrong kind spoils the whole list.
    EXPECT_TRUE(PinnedRules::decode(PlistValue::Array{record("a", "/A.app"), "x"}).empty());
    EXPECT_TRUE(PinnedRules::decode(PlistValue("a")).empty());
    EXPECT_TRUE(PinnedRules::decode(PlistValue()).empty());
}

TEST(PinnedRules, DecodeKeepsTheFirstAppsABarCanHold) {
    auto distinct = [](std::size_t i) {
        const std::string id = "com.example.a" + std::to_string(i);
        return PlistValue(PlistValue::Dictionary{{"bundleID", id}, {"path", "/Apps/" + id + ".app"}});
    };
    // With noise each app takes three records, so a limit counted on raw records would keep about
    // a third of the apps expected.
    auto stored = [&](std::size_t count, bool withNoise) {
        PlistValue::Array records;
        for (std::size_t i = 0; i < count; ++i) {
            records.push_back(distinct(i));
            if (!withNoise) continue;
            records.push_back(distinct(i)); // a second record of the same app
            records.push_back(record("", "/Apps/none.app"));
        }
        return PlistValue(std::move(records));
    };
    const std::size_t most = PinnedRules::maxApps;
    struct Row {
        const char* name;
        PlistValue stored;
        std::size_t kept;
    };
    const Row rows[] = {
        {"a list of as many apps as is kept", stored(most, false), most},
        {"one app more", stored(most + 1, false), most},
        {"three times as many", stored(3 * most, false), most},
        // Duplicates and damaged records take no place among the apps kept.
        {"as many apps, each with a duplicate and a damaged record", stored(most, true), most},
        {"more, each with a duplicate and a damaged record", stored(most + 5, true), most},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto list = PinnedRules::decode(r.stored);
        // Stops before front() and back(), which are undefined on an empty list.
        ASSERT_EQ(list.size(), r.kept);
        EXPECT_EQ(list.front().bundleID, "com.example.a0");
        EXPECT_EQ(list.back().bundleID, "com.example.a" + std::to_string(r.kept - 1));
    }
}

TEST(PinnedRules, EncodeDecodeRoundTripAndDecodeAll) {
    const List list = {app("a", "g"), app("b", "g"), app("c")};
    const PlistValue::Array encoded = PinnedRules::encode(list);
    ASSERT_EQ(encoded.size(), 3u);
    EXPECT_EQ(encoded[2], record("c", "/Applications/c.app")); // no "group" key without a group
    EXPECT_EQ(PinnedRules::decode(encoded), list);

    // Bars whose value decodes to an empty list get no entry, so one of the four keys survives.
    const PlistValue all = PlistValue::Dictionary{{"d/first", encoded},
                                                  {"d/2", PlistValue::Array{}},
                                                  {"d/3", "junk"},
                                                  {"d/4", PlistValue::Array{record("x", "")}}};
    EXPECT_EQ(PinnedRules::decodeAll(all), (PinnedRules::ListsByBar{{"d/first", list}}));
    EXPECT_TRUE(PinnedRules::decodeAll(PlistValue::Array{}).empty());
}

TEST(PinnedRules, AddedAndRemoved) {
    const List list = {app("a"), app("b", "g"), app("c", "g")};
    EXPECT_EQ(PinnedRules::added(list, app("z"), 1),
              (List{app("a"), app("z"), app("b", "g"), app("c", "g")}));
    // An index outside the list is clamped: 99 means the end and -3 the front.
    EXPECT_EQ(PinnedRules::added(list, app("z"), 99).back(), app("z"));
    EXPECT_EQ(PinnedRules::added(list, app("z"), -3).front(), app("z"));
    EXPECT_EQ(PinnedRules::added(list, app("z"), std::nullopt).back(), app("z"));
    // The bundle ID alone decides what is a duplicate; the new path is ignored.
    EXPECT_EQ(PinnedRules::added(list, {"b", "/other.app", std::nullopt}, 0), list);
    // c keeps g although it is now alone: removal does not normalise groups.
    EXPECT_EQ(PinnedRules::removed(list, "b"), (List{app("a"), app("c", "g")}));
    EXPECT_EQ(PinnedRules::removed(list, "nope"), list);
}

TEST(PinnedRules, ReorderedMovesOnlyTheNamedUnits) {
    const List abcd = {app("A"), app("B"), app("C"), app("D")};
    // D and A stand in slots 3 and 0; those slots are refilled in the given order, and B and C
    // stay put.
    EXPECT_EQ(PinnedRules::reordered(abcd, {"D", "A"}), (List{app("D"), app("B"), app("C"), app("A")}));
    EXPECT_EQ(PinnedRules::reordered(abcd, {"D", "C", "B", "A"}),
              (List{app("D"), app("C"), app("B"), app("A")}));
    // The unknown X and the repeated B are ignored, which leaves B its own slot.
    EXPECT_EQ(PinnedRules::reordered(abcd, {"X", "B", "B"}), abcd);

    const List grouped = {app("A"), app("B", "g"), app("C", "g"), app("D")};
    EXPECT_EQ(PinnedRules::reordered(grouped, {"D", "group:g", "A"}),
              (List{app("D"), app("B", "g"), app("C", "g"), app("A")}));
}

TEST(PinnedRules, StoreIndex) {
    const List list = {app("A"), app("B", "g"), app("C", "g"), app("D")};
    const std::vector<std::string> shown = {"A", "group:g", "D"};
    struct Row {
        const char* name;
        int index;
        std::vector<std::string> visible;
        int want;
    };
    // Slot 2 shows D, which is at index 3 of the stored list because group g fills 1 and 2. A slot
    // that leads to no stored app gives 4, the position after the last app.
    const Row rows[] = {
        {"single app", 2, shown, 3},
        {"group starts at its first member", 1, shown, 1},
        {"negative", -1, shown, 4},
        {"past the visible slots", 3, shown, 4},
        {"bare group prefix", 0, {"group:"}, 4},
        {"group nobody carries", 0, {"group:zz"}, 4},
        {"unknown app", 0, {"Q"}, 4},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PinnedRules::storeIndex(r.index, r.visible, list), r.want) << r.name;
}

TEST(PinnedRules, Accepts) {
    EXPECT_TRUE(PinnedRules::accepts("com.a", "com.tavrelin.app"));
    EXPECT_TRUE(PinnedRules::accepts("com.a", std::nullopt));
    EXPECT_FALSE(PinnedRules::accepts("com.tavrelin.app", "com.tavrelin.app"));
    EXPECT_FALSE(PinnedRules::accepts("", std::nullopt));
    EXPECT_FALSE(PinnedRules::accepts(std::nullopt, std::nullopt));
}

TEST(PinnedRules, MigrationAndOldKeysNeverReplaceLists) {
    const List old = {app("A"), app("B")};
    const PinnedRules::ListsByBar current = {{"d/first", {app("Z")}}};
    const std::vector<BarKey> existing = {{"d", "first"}, {"d", "s2"}, {"e", "first"}};
    // d/first keeps its own list; the other two bars have none and each receive the old one.
    EXPECT_EQ(PinnedRules::migrated(old, existing, current),
              (PinnedRules::ListsByBar{{"d/first", {app("Z")}}, {"d/s2", old}, {"e/first", old}}));
    EXPECT_EQ(PinnedRules::migrated({}, existing, current), current);

    const PinnedRules::ListsByBar stored = {{"d/first", {app("Z")}}, {"e/id:7", old}, {"f/id:9", {}}};
    // In each pair the second key is the source and the first the one to fill. d/first already has
    // a list, e/first gets a copy while its source stays, and the empty f/id:9 creates nothing for
    // f/first.
    const std::vector<PinnedRules::KeyPair> pairs = {
        {"d/first", "e/id:7"}, {"e/first", "e/id:7"}, {"f/first", "f/id:9"}};
    EXPECT_EQ(PinnedRules::adoptingOldNumberKeys(stored, pairs),
              (PinnedRules::ListsByBar{
                  {"d/first", {app("Z")}}, {"e/id:7", old}, {"e/first", old}, {"f/id:9", {}}}));
}

} // namespace PinnedRulesTestFile
