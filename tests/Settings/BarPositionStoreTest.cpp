/*
 * Checks how the bar's place on each display is kept in the defaults, under three keys. "barSnaps"
 * maps a display to its snap as text, "barPositions" holds older origins as pairs of numbers, and
 * "barLegacyMigrated" lists the displays whose old origin is done with. The tests seed a defaults
 * double, act through the store, then look at the raw value or the count of writes. Damaged values
 * are part of the contract: reading them gives nothing, and a later write replaces them.
 */
#include <gtest/gtest.h>

#include "Settings/BarPositionStore.h"
#include "StoreTestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarPositionStoreTestFile {

using Platform::PlistValue;
using StoreTestSupport::makeDefaults;

namespace {
// Saved as edge, hyphen, spot: this one becomes "left-end" and the next "top-start".
const SnapPosition leftEnd{BarEdge::left, BarSpot::end};
const SnapPosition topStart{BarEdge::top, BarSpot::start};
} // namespace

TEST(BarPositionStore, NothingSavedWritesNothing) {
    auto d = makeDefaults();
    BarPositionStore store(d);
    EXPECT_EQ(store.snap("A"), std::nullopt);
    EXPECT_TRUE(store.savedUUIDs().empty());
    // Removing what was never saved must not create an empty dictionary, so the count of writes
    // stays at 0.
    store.removePosition("A");
    EXPECT_EQ(d->writes, 0);
}

TEST(BarPositionStore, SetThenReadBack) {
    auto d = makeDefaults();
    BarPositionStore store(d);
    store.setSnap(leftEnd, "A");
    store.setSnap(topStart, "B");
    EXPECT_EQ(d->object("barSnaps"),
              PlistValue(PlistValue::Dictionary{{"A", "left-end"}, {"B", "top-start"}}));
    EXPECT_EQ(store.snap("A"), leftEnd);
    EXPECT_EQ(store.savedUUIDs(), (std::set<std::string>{"A", "B"}));
    store.removePosition("A");
    EXPECT_EQ(store.snap("A"), std::nullopt);
    EXPECT_EQ(store.snap("B"), topStart);
    store.removePosition("B");
    // An emptied dictionary stays as an empty dictionary.
    EXPECT_EQ(d->object("barSnaps"), PlistValue(PlistValue::Dictionary{}));
}

// One damaged entry costs only its own display its position; the next write keeps the others.
TEST(BarPositionStore, DamagedEntryKeepsOtherDisplaysPositions) {
    // B holds a number where text belongs.
    auto d =
        makeDefaults({{"barSnaps", PlistValue::Dictionary{{"A", "left-end"}, {"B", 7}, {"C", "top-start"}}}});
    BarPositionStore store(d);
    EXPECT_EQ(store.snap("A"), leftEnd);
    EXPECT_EQ(store.snap("B"), std::nullopt);
    EXPECT_EQ(store.snap("C"), topStart);
    EXPECT_EQ(store.savedUUIDs(), (std::set<std::string>{"A", "C"}));

    store.setSnap(SnapPosition{BarEdge::right, BarSpot::middle}, "D");
    // The write rebuilds the dictionary from the readable entries, so B's 7 is gone while A and C
    // stay.
    EXPECT_EQ(d->object("barSnaps"), PlistValue(PlistValue::Dictionary{
                                         {"A", "left-end"}, {"C", "top-start"}, {"D", "right-middle"}}));
}

TEST(BarPositionStore, NotADictionaryIsReplacedWhole) {
    // The whole value is text here, so there are no entries to rescue, unlike the single damaged
    // entry above.
    auto d = makeDefaults({{"barSnaps", "bottom-start"}});
    BarPositionStore store(d);
    EXPECT_EQ(store.snap("A"), std::nullopt);
    // A removal finds nothing to remove and leaves the odd value as it is; only setting a snap
    // replaces it.
    store.removePosition("A");
    EXPECT_EQ(d->writes, 0);
    store.setSnap(leftEnd, "A");
    EXPECT_EQ(d->object("barSnaps"), PlistValue(PlistValue::Dictionary{{"A", "left-end"}}));
}

TEST(BarPositionStore, UnparseableTextIsUnsavedButListed) {
    // The entry is text, so it counts as saved, but it names no known snap. A number in the same
    // place is not even listed.
    auto d = makeDefaults({{"barSnaps", PlistValue::Dictionary{{"A", "bottom-centre"}}}});
    BarPositionStore store(d);
    EXPECT_EQ(store.snap("A"), std::nullopt);
    EXPECT_EQ(store.savedUUIDs(), (std::set<std::string>{"A"}));
}

TEST(BarPositionStore, LegacyOrigins) {
    using A = PlistValue::Array;
    // An origin needs exactly two numbers, whole or fractional. A list of three or of one makes
    // only its own display unreadable.
    auto d =
        makeDefaults({{"barPositions",
                       PlistValue::Dictionary{{"two", A{10, 20.5}}, {"three", A{1, 2, 3}}, {"one", A{1}}}}});
    BarPositionStore store(d);
    EXPECT_EQ(store.legacyPosition("two"), (Point{10, 20.5}));
    EXPECT_EQ(store.legacyPosition("three"), std::nullopt);
    EXPECT_EQ(store.legacyPosition("one"), std::nullopt);
    EXPECT_EQ(store.legacyPosition("missing"), std::nullopt);

    // A list holding text makes the whole dictionary unreadable.
    d->set("barPositions", PlistValue::Dictionary{{"two", A{10, 20}}, {"bad", A{"x", 1}}});
    EXPECT_EQ(store.legacyPosition("two"), std::nullopt);
}

TEST(BarPositionStore, MarkingMigratedOnce) {
    auto d = makeDefaults();
    BarPositionStore store(d);
    EXPECT_FALSE(store.hasMigratedLegacy("A"));
    store.markLegacyMigrated("A");
    // Taken after the first mark, so the comparison below shows that marking the same display
    // again writes nothing.
    const int writes = d->writes;
    store.markLegacyMigrated("A");
    EXPECT_EQ(d->writes, writes);
    store.markLegacyMigrated("B");
    EXPECT_EQ(d->object("barLegacyMigrated"), PlistValue(PlistValue::Array{"A", "B"}));
    EXPECT_TRUE(store.hasMigratedLegacy("B"));

    // An unreadable list counts as empty and is replaced by one holding the new display.
    d->set("barLegacyMigrated", PlistValue::Array{"A", 3});
    EXPECT_FALSE(store.hasMigratedLegacy("A"));
    store.markLegacyMigrated("C");
    EXPECT_EQ(d->object("barLegacyMigrated"), PlistValue(PlistValue::Array{"C"}));
}

// After a reset no display may fall back to an old origin, even one whose origin was never converted.
TEST(BarPositionStore, RemovingAllPositionsRetiresOldOrigins) {
    using A = PlistValue::Array;
    // A has a snap and is marked as migrated; B has only an old origin and no mark.
    auto d = makeDefaults({{"barSnaps", PlistValue::Dictionary{{"A", "left-end"}}},
                           {"barPositions", PlistValue::Dictionary{{"A", A{1, 2}}, {"B", A{3, 4}}}},
                           {"barLegacyMigrated", A{"A"}}});
    BarPositionStore store(d);
    store.removeAllPositions();
    EXPECT_TRUE(store.savedUUIDs().empty());
    // The key itself goes, whereas removing the last display one at a time leaves an empty
    // dictionary.
    EXPECT_TRUE(d->object("barSnaps").isAbsent());
    EXPECT_TRUE(store.hasMigratedLegacy("A"));
    EXPECT_TRUE(store.hasMigratedLegacy("B"));
    // B is added because it has an old origin, and A is not listed twice.
    EXPECT_EQ(d->object("barLegacyMigrated"), PlistValue(A{"A", "B"}));
}

} // namespace BarPositionStoreTestFile
