/*
 * Exercises the saved order of running apps, one list per bar, through a store built on prepared
 * defaults. Each test seeds a raw value, edits it with setVisibleOrder and compares order() or
 * byBar() with what was stored. Building a second store on the same defaults shows that the state
 * in memory equals what a later start would read.
 */
#include <gtest/gtest.h>

#include "Settings/OpenAppsOrderStore.h"
#include "StoreTestSupport.h"

using Platform::PlistValue;
using StoreTestSupport::makeDefaults;

namespace {
const BarKey bar{"D1", "first"};
using Ids = std::vector<std::string>;
} // namespace

TEST(OpenAppsOrderStore, MergesTheShownOrderIntoTheSavedOne) {
    auto defaults = makeDefaults({{"openAppsOrderByBar", PlistValue::Dictionary{
                                                             {bar.text(), PlistValue::Array{"A", "X", "B"}},
                                                             {"other/bar", PlistValue::Array{"Q", 7}},
                                                         }}});
    OpenAppsOrderStore store(defaults);
    EXPECT_EQ(store.order(bar), (Ids{"A", "X", "B"}));
    EXPECT_TRUE(store.order(BarKey{"other", "bar"}).empty()); // unreadable entry ignored at start

    // A and B hold slots 0 and 2, while X is not among the shown apps and keeps slot 1. Filling
    // the free slots with B, then A gives B, X, A.
    EXPECT_TRUE(store.setVisibleOrder({"B", "A"}, bar));
    EXPECT_EQ(store.order(bar), (Ids{"B", "X", "A"}));
    const auto stored = *defaults->object("openAppsOrderByBar").asDictionary();
    EXPECT_EQ(stored.at(bar.text()), PlistValue(PlistValue::Array{"B", "X", "A"}));
    // The unreadable entry stays as read until its own bar is written.
    EXPECT_EQ(stored.at("other/bar"), PlistValue(PlistValue::Array{"Q", 7}));
    EXPECT_EQ(OpenAppsOrderStore(defaults).byBar(), store.byBar());
}

TEST(OpenAppsOrderStore, WhatItHoldsIsWhatTheNextStartReads) {
    auto defaults = makeDefaults({});
    OpenAppsOrderStore store(defaults);
    EXPECT_FALSE(store.setVisibleOrder({""}, bar));
    // Empty ids are dropped before saving, so this stores B, A; the call above had nothing left
    // and reported false.
    EXPECT_TRUE(store.setVisibleOrder({"", "B", "", "A"}, bar));
    EXPECT_EQ(store.order(bar), (Ids{"B", "A"}));
    EXPECT_EQ(OpenAppsOrderStore(defaults).byBar(), store.byBar());
}

TEST(OpenAppsOrderStore, NothingToSaveWritesNothing) {
    auto defaults = makeDefaults(
        {{"openAppsOrderByBar", PlistValue::Dictionary{{bar.text(), PlistValue::Array{"A", "B"}}}}});
    OpenAppsOrderStore store(defaults);
    EXPECT_FALSE(store.setVisibleOrder({}, bar));
    EXPECT_FALSE(store.setVisibleOrder({"A"}, std::nullopt));
    EXPECT_FALSE(store.setVisibleOrder({"A", "B"}, bar));
    EXPECT_FALSE(store.setVisibleOrder({"B"}, bar)); // B alone keeps its slot
    EXPECT_EQ(defaults->writes, 0);
    EXPECT_TRUE(store.order(std::nullopt).empty());
}

TEST(OpenAppsOrderStore, WrongKindAtTheTopStartsEmptyAndIsReplacedOnSave) {
    auto defaults = makeDefaults({{"openAppsOrderByBar", "garbage"}});
    OpenAppsOrderStore store(defaults);
    EXPECT_TRUE(store.byBar().empty());
    // The text value cannot be merged into, so the save puts a new dictionary in its place.
    EXPECT_TRUE(store.setVisibleOrder({"A"}, bar));
    EXPECT_EQ(defaults->object("openAppsOrderByBar"),
              PlistValue(PlistValue::Dictionary{{bar.text(), PlistValue::Array{"A"}}}));
}
