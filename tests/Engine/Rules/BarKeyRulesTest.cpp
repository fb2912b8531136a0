/*
 * Checks how a window server report, built here by hand as property-list values, becomes bar keys
 * and the choices offered for them. parse() turns the report into desktops per display UUID, and
 * row() reads a single Space. choices() joins the parsed result with display names to give titled
 * keys, from which defaultKey() picks one. The unique naming of displays and the equality, hash
 * and text of BarKey are covered too, since the titles and keys depend on them.
 */
#include "Engine/Rules/BarKeyRules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Rules/DisplayNaming.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarKeyRulesTestFile {

using Platform::PlistValue;
using Dict = PlistValue::Dictionary;
using Array = PlistValue::Array;

namespace {

const std::string mainUUID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
const std::string sideUUID = "9F1C2B44-5E0A-4C61-8A0D-2F6B1E7C3D90";

// An argument without a value leaves its entry out altogether. That differs from an empty uuid,
// and the tests need both forms.
PlistValue space(std::optional<int64_t> managedID, std::optional<int64_t> type,
                 std::optional<std::string> uuid) {
    Dict d;
    if (managedID) d["ManagedSpaceID"] = *managedID;
    if (type) d["type"] = *type;
    if (uuid) d["uuid"] = *uuid;
    return d;
}

// What the window server reports for a main display (listed as "Main") with two desktops and a
// full-screen Space, and a side display with one desktop.
PlistValue managedSpaces() {
    const PlistValue mainFirst = space(1, 0, std::string()); // the first desktop has an empty uuid
    const PlistValue mainSecond = space(5, 0, std::string("B1E3A7C2-0000-4000-8000-000000000005"));
    const PlistValue fullScreen = space(9, 4, std::string("F5A0C0DE-0000-4000-8000-000000000009"));
    const PlistValue sideFirst = space(3, 0, std::nullopt); // no uuid at all
    // The main display's current Space is its last one, so reading the first listed Space as
    // current would show up as a failure.
    return Array{
        Dict{{"Display Identifier", "Main"},
             {"Spaces", Array{mainFirst, fullScreen, mainSecond}},
             {"Current Space", mainSecond}},
        Dict{{"Display Identifier", sideUUID}, {"Spaces", Array{sideFirst}}, {"Current Space", sideFirst}},
    };
}

} // namespace

TEST(BarKeyRules, ParsesTwoDisplaysWithMainEntryAndFullScreenSpace) {
    // The main UUID is passed twice and must still give one result. The last argument ties the
    // entry listed as "Main" to that UUID.
    const auto parsed = BarKeyRules::parse(managedSpaces(), {mainUUID, sideUUID, mainUUID}, mainUUID);
    ASSERT_EQ(parsed.size(), 2u);

    const DisplayDesktops& main = parsed.at(mainUUID);
    EXPECT_EQ(main.displayUUID, mainUUID);
    // Rows stay in the order reported, here ids 1, 9 and 5, and are not sorted by id. The empty
    // uuid has become "first".
    const std::vector<DesktopRow> wantRows = {{"first", 1, 0},
                                              {"F5A0C0DE-0000-4000-8000-000000000009", 9, 4},
                                              {"B1E3A7C2-0000-4000-8000-000000000005", 5, 0}};
    EXPECT_EQ(main.desktops, wantRows);
    EXPECT_EQ(main.current, (DesktopRow{"B1E3A7C2-0000-4000-8000-000000000005", 5, 0}));
    const std::vector<BarKey> wantKeys = {{mainUUID, "first"},
                                          {mainUUID, "B1E3A7C2-0000-4000-8000-000000000005"}};
    EXPECT_EQ(main.normalKeys(), wantKeys); // the full-screen Space gets no bar
    // Just the desktop called "first" has an old key made from its number. Desktop 5 has a uuid of
    // its own and gets none, nor does the full-screen Space.
    const std::vector<DisplayDesktops::OldNumberKey> wantOld = {{{mainUUID, "first"}, mainUUID + "/id:1"}};
    EXPECT_EQ(main.oldNumberKeys(), wantOld);

    const DisplayDesktops& side = parsed.at(sideUUID);
    EXPECT_EQ(side.desktops, (std::vector<DesktopRow>{{"first", 3, 0}}));
    EXPECT_EQ(side.current, (DesktopRow{"first", 3, 0}));
    // at() throws on an empty list, which fails the test instead of reading past the end.
    EXPECT_EQ(side.oldNumberKeys().at(0).old, sideUUID + "/id:3");
    EXPECT_EQ(BarKey(side.normalKeys().at(0)).text(), sideUUID + "/first");
}

TEST(BarKeyRules, EntryChoice) {
    // One entry with no current Space, listed as "Main", to be used where no main display is
    // named.
    const Array single{Dict{{"Display Identifier", "Main"}, {"Spaces", Array{space(1, 0, std::nullopt)}}}};
    struct Row {
        const char* name;
        PlistValue spaces;
        std::vector<std::string> uuids;
        std::optional<std::string> main;
        std::vector<std::string> want;
    };
    // With two entries in the report a display needs its own UUID listed, or has to be the main
    // display to get "Main". "OTHER" is neither, so it gets nothing. A lone entry is shared by all
    // the displays asked for, even when its name matches none of them.
    const Row rows[] = {
        {"main display takes the Main entry, an unlisted one has none",
         managedSpaces(),
         {mainUUID, "OTHER"},
         mainUUID,
         {mainUUID}},
        {"no main display named: Main serves nobody",
         managedSpaces(),
         {mainUUID, sideUUID},
         std::nullopt,
         {sideUUID}},
        {"a single entry serves every display",
         single,
         {mainUUID, sideUUID},
         std::nullopt,
         {mainUUID, sideUUID}},
        {"no displays", managedSpaces(), {}, mainUUID, {}},
        {"not a list", PlistValue("garbage"), {mainUUID}, mainUUID, {}},
        {"empty list", Array{}, {mainUUID}, mainUUID, {}},
    };
    for (const auto& r : rows) {
        const auto parsed = BarKeyRules::parse(r.spaces, r.uuids, r.main);
        std::vector<std::string> got;
        // Collected in the order asked for, so the comparison does not depend on the order of the
        // parsed map.
        for (const auto& u : r.uuids)
            if (parsed.count(u)) got.push_back(u);
        EXPECT_EQ(got, r.want) << r.name;
        // Catches results stored under a UUID that was not asked for, which the loop above cannot
        // see.
        EXPECT_EQ(parsed.size(), r.want.size()) << r.name;
    }
    // The single entry gives both displays its desktops, keyed by their own UUID.
    const auto both = BarKeyRules::parse(single, {mainUUID, sideUUID}, std::nullopt);
    EXPECT_EQ(both.at(sideUUID).normalKeys(), (std::vector<BarKey>{{sideUUID, "first"}}));
    // The lone entry names no current Space, so the desktop shown stays unknown and is not guessed
    // from the list.
    EXPECT_FALSE(both.at(sideUUID).current.has_value());
}

TEST(BarKeyRules, RowRule) {
    struct Row {
        const char* name;
        PlistValue space;
        std::optional<DesktopRow> want;
    };
    // A row needs a usable id and a type, while a missing or unusable uuid just becomes "first".
    // The id falls back to id64 when ManagedSpaceID is absent or is text. 7.0 is accepted as 7,
    // but NaN and 1e30 have no 64-bit integer value, and converting them in C++ would be undefined
    // behaviour, so they have to be refused beforehand.
    const Row rows[] = {
        {"full", Dict{{"ManagedSpaceID", 12}, {"type", 0}, {"uuid", "U"}}, DesktopRow{"U", 12, 0}},
        {"id64 when ManagedSpaceID missing", Dict{{"id64", 44}, {"type", 0}}, DesktopRow{"first", 44, 0}},
        {"id64 when ManagedSpaceID is text", Dict{{"ManagedSpaceID", "12"}, {"id64", 44}, {"type", 0}},
         DesktopRow{"first", 44, 0}},
        {"double ids count as numbers", Dict{{"ManagedSpaceID", 7.0}, {"type", 4.0}},
         DesktopRow{"first", 7, 4}},
        {"a Bool is not a number", Dict{{"ManagedSpaceID", true}, {"type", 0}}, std::nullopt},
        {"NaN id", Dict{{"ManagedSpaceID", std::nan("")}, {"type", 0}}, std::nullopt},
        {"huge id", Dict{{"ManagedSpaceID", 1e30}, {"type", 0}}, std::nullopt},
        {"no id", Dict{{"type", 0}, {"uuid", "U"}}, std::nullopt},
        {"no type", Dict{{"ManagedSpaceID", 1}, {"uuid", "U"}}, std::nullopt},
        {"uuid not text", Dict{{"ManagedSpaceID", 1}, {"type", 0}, {"uuid", 5}}, DesktopRow{"first", 1, 0}},
        {"not a dictionary", PlistValue(Array{}), std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarKeyRules::row(r.space), r.want) << r.name;
}

TEST(BarKeyRules, ChoicesNumberOrdinaryDesktopsAndUniqueNames) {
    const auto parsed = BarKeyRules::parse(managedSpaces(), {mainUUID, sideUUID}, mainUUID);
    const auto choices =
        BarKeyRules::choices({{mainUUID, "Monitor"}, {"ABSENT", "Lost"}, {sideUUID, "Monitor"}}, parsed);
    // Two ordinary desktops on the main display and one on the side display. "ABSENT" has no
    // parsed desktops, so it adds no choice.
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].title, "Desktop 1 on Monitor");
    EXPECT_EQ(choices[0].id(), mainUUID + "/first");
    EXPECT_EQ(choices[1].title, "Desktop 2 on Monitor"); // the full-screen Space between takes no number
    // The key must follow the title: number 2 belongs to the Space with id 5, although it stands
    // third in the report.
    EXPECT_EQ(choices[1].key.desktopID, "B1E3A7C2-0000-4000-8000-000000000005");
    // Both displays are called "Monitor", so the second gets a count, while its desktop numbers
    // start again at 1.
    EXPECT_EQ(choices[2].title, "Desktop 1 on Monitor (2)");
    EXPECT_EQ(choices[2].key, (BarKey{sideUUID, "first"}));
}

TEST(BarKeyRules, DefaultKey) {
    const std::vector<BarChoice> choices = {{{"A", "first"}, "Desktop 1 on A"},
                                            {{"B", "first"}, "Desktop 1 on B"}};
    // The stranger is a well-formed key that is not among the choices, as when its display is
    // gone.
    const BarKey a{"A", "first"}, b{"B", "first"}, stranger{"C", "first"};
    struct Row {
        const char* name;
        std::vector<BarChoice> choices;
        std::optional<BarKey> pointer, main, want;
    };
    // The pointer's key is tried first, then the main display's, then the first choice, and a key
    // counts only if it is among the choices. In the second row C is not offered, so main gives B;
    // the first choice would have been A. With no choices the result is empty even though both
    // keys are given.
    const Row rows[] = {
        {"pointer wins", choices, b, a, b},
        {"unknown pointer falls back to main", choices, stranger, b, b},
        {"unknown pointer, no main: first", choices, stranger, std::nullopt, a},
        {"unknown main: first", choices, std::nullopt, stranger, a},
        {"no choices", {}, a, a, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarKeyRules::defaultKey(r.choices, r.pointer, r.main), r.want) << r.name;
}

TEST(DisplayNaming, LaterOccurrencesGetTheirCount) {
    // The number is how often that same name has come up so far, so the third "A" becomes "A (3)"
    // and the "B" in between changes nothing.
    EXPECT_EQ(DisplayNaming::uniqueNames({"A", "A", "B", "A"}),
              (std::vector<std::string>{"A", "A (2)", "B", "A (3)"}));
    // One pass only: a generated name may clash with a later real one.
    EXPECT_EQ(DisplayNaming::uniqueNames({"A", "A", "A (2)"}),
              (std::vector<std::string>{"A", "A (2)", "A (2)"}));
    EXPECT_TRUE(DisplayNaming::uniqueNames({}).empty());
}

TEST(BarKey, HashAndTextFollowBothParts) {
    const BarKey a{"D", "first"}, b{"D", "X"}, c{"E", "first"};
    std::hash<BarKey> h;
    // Equal keys must hash alike, or lookups in unordered containers would miss them. Different
    // hashes are not demanded of different keys, since collisions are allowed.
    EXPECT_EQ(h(a), h(BarKey{"D", "first"}));
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.text(), "D/first");
    EXPECT_NE((BarKey{"a/b", "c"}), (BarKey{"a", "b/c"})); // same text, different bars
}

} // namespace BarKeyRulesTestFile
