/*
 * Checks how SpaceInfo reads the window server's property lists about spaces: the desktops and
 * current space of each display, the ids of full-screen spaces, and the spaces a window is on. The
 * first tests use the simulated world's own answer, later ones replace it with hand-made lists
 * through setManagedSpacesOverride. Missing or malformed parts must lead to empty results, without
 * spoiling the entries that can be read.
 */
#include "Engine/Sensing/SpaceInfo.h"

#include <gtest/gtest.h>

#include "Engine/SensingWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SpaceInfoTestFile {

using namespace SensingWorld;
using Platform::PlistValue;
using Dict = PlistValue::Dictionary;
using Array = PlistValue::Array;

namespace {
// These must equal the display identifiers in the simulated world: the hand-made lists below use
// them to tie an entry to a display.
const std::string mainUUID = "AAAAAAAA-0000-0000-0000-000000000001";
const std::string sideUUID = "BBBBBBBB-0000-0000-0000-000000000002";
} // namespace

TEST(SpaceInfo, DesktopsAndCurrentSpacePerDisplay) {
    Desk d;
    const auto& ws = d->windowServer();
    const auto desktops = SpaceInfo::desktops(ws, {mainDisplay, sideDisplay, 99});
    ASSERT_EQ(desktops.size(), 2u); // an unknown display is left out
    const auto& main = desktops.at(mainDisplay);
    EXPECT_EQ(main.displayUUID, mainUUID);
    // A row holds the desktop's key, its space id and its type, where 0 is an ordinary desktop and
    // 4 a full-screen space.
    EXPECT_EQ(main.desktops, (std::vector<DesktopRow>{{"first", mainDesk1, 0}, {"desk-two", mainDesk2, 0}}));
    EXPECT_EQ(main.current, (DesktopRow{"first", mainDesk1, 0}));
    // Both displays call their first desktop "first", so a key is only unique together with the
    // display's UUID. The side display's full-screen space gets no key here.
    EXPECT_EQ(desktops.at(sideDisplay).normalKeys(), (std::vector<BarKey>{{sideUUID, "first"}}));

    EXPECT_EQ(SpaceInfo::current(ws, mainDisplay), (SpaceInfo::Current{mainDesk1, 0}));
    d->switchSpace(sideDisplay, sideFullScreen);
    // The same `ws` reference is asked again after the switch and gives the new space.
    EXPECT_EQ(SpaceInfo::current(ws, sideDisplay), (SpaceInfo::Current{sideFullScreen, 4}));
    EXPECT_EQ(SpaceInfo::desktops(ws, {sideDisplay}).at(sideDisplay).current,
              (DesktopRow{"fs-one", sideFullScreen, 4}));
    EXPECT_EQ(SpaceInfo::fullScreenSpaceIDs(ws), (std::unordered_set<int64_t>{sideFullScreen}));
}

TEST(SpaceInfo, MainEntryServesOnlyTheMainDisplay) {
    auto w = world();
    w.displays[0].spacesIdentifier = "Main";
    w.displays[1].spacesIdentifier = "Main";
    Desk d(w);
    const auto& ws = d->windowServer();
    EXPECT_EQ(SpaceInfo::current(ws, mainDisplay), (SpaceInfo::Current{mainDesk1, 0}));
    // With both displays labelled "Main", the side display gets no answer instead of the main
    // display's space.
    EXPECT_FALSE(SpaceInfo::current(ws, sideDisplay).has_value());
    const auto desktops = SpaceInfo::desktops(ws, {mainDisplay});
    ASSERT_TRUE(desktops.contains(mainDisplay));
    EXPECT_EQ(desktops.at(mainDisplay).desktops.size(), 2u);
}

TEST(SpaceInfo, MissingOrMalformedAnswersGiveEmptyResults) {
    Desk d;
    const auto& ws = d->windowServer();
    d->setSpacesAvailable(false);
    EXPECT_TRUE(SpaceInfo::desktops(ws, {mainDisplay}).empty());
    EXPECT_FALSE(SpaceInfo::current(ws, mainDisplay).has_value());
    EXPECT_TRUE(SpaceInfo::fullScreenSpaceIDs(ws).empty());
    EXPECT_TRUE(SpaceInfo::spaceIDs(ws, 1).empty());
    d->setSpacesAvailable(true);

    // The list itself is there, but one entry has no keys and the other isn't a dictionary. Both
    // are passed over.
    d->setManagedSpacesOverride(PlistValue(Array{Dict{}, PlistValue("not a dictionary")}));
    EXPECT_TRUE(SpaceInfo::desktops(ws, {mainDisplay}).empty());
    EXPECT_FALSE(SpaceInfo::current(ws, mainDisplay).has_value());
    EXPECT_TRUE(SpaceInfo::fullScreenSpaceIDs(ws).empty());
}

TEST(SpaceInfo, CurrentSpaceNeedsAnIdAndAType) {
    Desk d;
    const auto& ws = d->windowServer();
    struct Row {
        const char* name;
        PlistValue current;
        std::optional<SpaceInfo::Current> want;
    };
    // With both ids present, ManagedSpaceID 5 is taken over id64 7. The text "5" is not converted
    // to a number, so that row counts as having no id.
    const Row rows[] = {
        {"no current space", PlistValue(), std::nullopt},
        {"id64 only", Dict{{"id64", 7}, {"type", 0}}, SpaceInfo::Current{7, 0}},
        {"managed id wins", Dict{{"ManagedSpaceID", 5}, {"id64", 7}, {"type", 4}}, SpaceInfo::Current{5, 4}},
        {"no type", Dict{{"ManagedSpaceID", 5}}, std::nullopt},
        {"no id", Dict{{"type", 0}}, std::nullopt},
        {"id of the wrong kind", Dict{{"ManagedSpaceID", "5"}, {"type", 0}}, std::nullopt},
    };
    for (const auto& r : rows) {
        // The list of spaces is empty in each row, so the current space has to come from its own
        // entry alone.
        Dict entry{{"Display Identifier", mainUUID}, {"Spaces", Array{}}};
        // The first row leaves the key out altogether instead of storing an absent value under it.
        if (!r.current.isAbsent()) entry["Current Space"] = r.current;
        d->setManagedSpacesOverride(PlistValue(Array{entry}));
        EXPECT_EQ(SpaceInfo::current(ws, mainDisplay), r.want) << r.name;
    }
}

TEST(SpaceInfo, FullScreenSpacesById) {
    Desk d;
    const auto& ws = d->windowServer();
    // Only 2 and 3 qualify: 1 is an ordinary desktop, the fourth entry has no id, and the type of
    // 6 is text instead of a number. Space 3 shows that id64 serves when there is no managed id.
    const Array spaces{Dict{{"ManagedSpaceID", 1}, {"type", 0}}, Dict{{"ManagedSpaceID", 2}, {"type", 4}},
                       Dict{{"id64", 3}, {"type", 4}}, Dict{{"type", 4}},
                       Dict{{"ManagedSpaceID", 6}, {"type", "4"}}};
    d->setManagedSpacesOverride(
        PlistValue(Array{Dict{{"Display Identifier", mainUUID}, {"Spaces", spaces}},
                         Dict{{"Display Identifier", sideUUID}, {"Spaces", "junk"}}}));
    // The second display's "junk" in place of a list is skipped, and the first display's results
    // are kept.
    EXPECT_EQ(SpaceInfo::fullScreenSpaceIDs(ws), (std::unordered_set<int64_t>{2, 3}));
}

TEST(SpaceInfo, SpacesOfAWindow) {
    Desk d;
    const auto& ws = d->windowServer();
    const uint32_t onDesk2 = d->openWindow(window(0, notes, {100, 100, 400, 300}, mainDesk2));
    // Space 0 puts the window on all spaces. There are four: two desktops on the main display, and
    // one desktop and one full-screen space on the side display.
    const uint32_t everywhere = d->openWindow(window(0, notes, {100, 100, 400, 300}, 0));
    EXPECT_EQ(SpaceInfo::spaceIDs(ws, onDesk2), std::vector<int64_t>{mainDesk2});
    EXPECT_EQ(SpaceInfo::spaceIDs(ws, everywhere).size(), 4u);
    // No window has this id, and the answer is an empty list.
    EXPECT_TRUE(SpaceInfo::spaceIDs(ws, 4242).empty());
}

} // namespace SpaceInfoTestFile
