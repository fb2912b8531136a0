/*
 * Tests the pinned apps store, which keeps a list of apps and groups for each bar in defaults and
 * mirrors it in memory. Edits such as pin, group, reorder and takeOut are checked on three sides:
 * the entries the store reports, the raw value in defaults, and the number of change
 * notifications. Further tests cover migration from the single old list, adoption of lists under
 * old keys, and damaged stored values. Several end by building a new store on the same defaults,
 * since the mirror must equal what a fresh read gives.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Posix/FileDefaults.h"
#include "Platform/Support/PlistJson.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/PinnedGroups.h"
#include "StoreTestSupport.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PinnedAppsStoreTestFile {

using Platform::PlistValue;
using StoreTestSupport::makeDefaults;
using StoreTestSupport::NotificationCounter;

namespace {

const BarKey bar{"DISPLAY-1", "first"};
const BarKey otherBar{"DISPLAY-1", "SPACE-2"};

// Builds the stored form of one pinned app. The group key is left out only for a null pointer, so
// an empty string still writes an empty group, which the damaged data test relies on.
PlistValue record(const std::string& bundleID, const std::string& path, const char* group = nullptr) {
    PlistValue::Dictionary r{{"bundleID", bundleID}, {"path", path}};
    if (group) r["group"] = group;
    return r;
}

// Derives the path from the id in the same way as the pins of the first test, so whole entries can
// be compared there.
PinnedApp app(const std::string& id, std::optional<std::string> group = std::nullopt) {
    return {id, "/Applications/" + id + ".app", std::move(group)};
}

std::vector<std::string> ids(const std::vector<PinnedApp>& list) {
    std::vector<std::string> out;
    for (const auto& a : list)
        out.push_back(a.bundleID);
    return out;
}

// Reads the raw value past the store's mirror, so a test sees what was really saved. An absent
// value comes back both when the top level is no dictionary and when the bar has no entry.
PlistValue storedList(const Platform::Defaults& d, const BarKey& key) {
    const PlistValue all = d.object(PinnedAppsStore::byBarKey);
    if (!all.asDictionary()) return {};
    auto it = all.asDictionary()->find(key.text());
    return it == all.asDictionary()->end() ? PlistValue() : it->second;
}

} // namespace

TEST(PinnedAppsStore, EditingABarKeepsStoredShapeMirrorAndOneNotificationPerChange) {
    Platform::NotificationCenter center;
    // The entry for the other bar is plain text instead of a list. Each save rewrites the whole
    // dictionary, so this value shows whether unreadable neighbours are carried along.
    auto defaults =
        makeDefaults({{"pinnedAppsByBar", PlistValue::Dictionary{{"other/bar", "kept as read"}}}});
    PinnedAppsStore store(defaults, center, std::string("com.tavrelin.app"));
    // The counter is tied to this store as sender. Each take() returns the posts since the one
    // before, so the numbers below count single steps.
    NotificationCounter posts(center, PinnedAppsStore::didChange, &store);

    for (const char* id : {"A", "B", "C", "D"})
        ASSERT_TRUE(store.pin(std::string(id), std::string("/Applications/") + id + ".app", bar));
    EXPECT_EQ(posts.take(), 4);
    // The index is the place the new app gets: 1 puts E between A and B. Without an index, as in
    // the loop above, an app is appended.
    ASSERT_TRUE(store.pin(std::string("E"), "/Applications/E.app", bar, 1));
    EXPECT_EQ(ids(store.entries(bar)), (std::vector<std::string>{"A", "E", "B", "C", "D"}));
    ASSERT_TRUE(store.unpin("E", bar));
    EXPECT_EQ(posts.take(), 2);

    // Group C onto A: the group stands where A stood.
    ASSERT_TRUE(store.group("C", "A", bar));
    EXPECT_EQ(posts.take(), 1);
    const auto grouped = store.entries(bar);
    ASSERT_EQ(ids(grouped), (std::vector<std::string>{"A", "C", "B", "D"}));
    // Asserted first, because reading an empty optional on the next line would be undefined
    // behaviour.
    ASSERT_TRUE(grouped[0].group.has_value());
    // The store makes up the group ID itself, so the test has to take it from an entry before it
    // can name the group in later calls.
    const std::string groupID = *grouped[0].group;
    EXPECT_EQ(grouped[1].group, groupID);
    EXPECT_EQ(
        PlistValue(PlistValue::Array{record("A", "/Applications/A.app", groupID.c_str()),
                                     record("C", "/Applications/C.app", groupID.c_str()),
                                     record("B", "/Applications/B.app"), record("D", "/Applications/D.app")}),
        storedList(*defaults, bar));

    // The ends are trimmed and the tab and space inside become one space, so the stored name is
    // "Work stuff".
    store.renameGroup(groupID, std::string("  Work\t stuff \n"));
    EXPECT_EQ(posts.take(), 1);
    EXPECT_EQ(store.groupName(groupID), "Work stuff");
    EXPECT_EQ(defaults->object("pinnedGroupNames"),
              PlistValue(PlistValue::Dictionary{{groupID, "Work stuff"}}));

    // Reorder: D and the group trade places.
    store.reorder({"D", "group:" + groupID}, bar);
    EXPECT_EQ(posts.take(), 1);
    EXPECT_EQ(ids(store.entries(bar)), (std::vector<std::string>{"D", "B", "A", "C"}));
    // The group is at unit index 2, so a step of -5 would leave the list; it stops at the front.
    // Its members A and C travel together.
    store.moveUnit("group:" + groupID, -5, bar);
    EXPECT_EQ(ids(store.entries(bar)), (std::vector<std::string>{"A", "C", "D", "B"}));
    EXPECT_EQ(posts.take(), 1);

    // Take C out of the group of two, dropping it before B: the group of one dissolves.
    ASSERT_TRUE(store.takeOut("C", 2, {"group:" + groupID, "D", "B"}, bar));
    EXPECT_EQ(posts.take(), 1);
    EXPECT_EQ(store.entries(bar), (std::vector<PinnedApp>{app("A"), app("D"), app("C"), app("B")}));

    for (const char* id : {"A", "D", "C"})
        ASSERT_TRUE(store.unpin(id, bar));
    EXPECT_EQ(posts.take(), 3);
    // Unpinning the last app removes the bar's entry and still announces it.
    ASSERT_TRUE(store.unpin("B", bar));
    EXPECT_EQ(posts.take(), 1);
    EXPECT_TRUE(store.entries(bar).empty());
    // An emptied bar has no key in the mirror, as it has none in defaults. An empty list left here
    // would differ from what a fresh store reads.
    EXPECT_FALSE(store.byBar().count(bar.text()));
    EXPECT_TRUE(storedList(*defaults, bar).isAbsent());
    // Another entry, unreadable as it is, was written back as read every time.
    EXPECT_EQ(defaults->object("pinnedAppsByBar").asDictionary()->at("other/bar"),
              PlistValue("kept as read"));
    // The group name outlives the group.
    EXPECT_EQ(store.groupName(groupID), "Work stuff");
}

TEST(PinnedAppsStore, MirrorAgreesWithWhatAFreshStoreReads) {
    Platform::NotificationCenter center;
    auto defaults = makeDefaults();
    PinnedAppsStore store(defaults, center, std::nullopt);
    store.pin(std::string("A"), "/a", bar);
    store.pin(std::string("B"), "/b", bar);
    store.pin(std::string("C"), "/c", otherBar);
    // Grouping adds a generated ID to both entries, so the comparison below also covers group
    // membership.
    store.group("B", "A", bar);
    // C was the only app of that bar, so its key disappears and one bar is left in the mirror.
    store.unpin("C", otherBar);
    // It shares only the defaults with the first store, so equal contents mean that every edit
    // above was saved.
    PinnedAppsStore reread(defaults, center, std::nullopt);
    EXPECT_EQ(reread.byBar(), store.byBar());
    EXPECT_EQ(store.byBar().size(), 1u);
}

TEST(PinnedAppsStore, OperationsThatChangeNothingWriteAndPostNothing) {
    Platform::NotificationCenter center;
    auto defaults = makeDefaults();
    PinnedAppsStore store(defaults, center, std::string("com.tavrelin.app"));
    store.pin(std::string("A"), "/a", bar);
    store.pin(std::string("B"), "/b", bar);
    store.pin(std::string("C"), "/c", bar);
    store.group("C", "B", bar); // A, B(g), C(g)
    // Entries, group ID and write count are taken after the set-up, and the counter starts here
    // too. The rows are measured against this state and not against an empty store.
    const auto before = store.entries(bar);
    const std::string groupID = *before[1].group;
    NotificationCounter posts(center, PinnedAppsStore::didChange, &store);
    const int writes = defaults->writes;

    struct Row {
        const char* name;
        std::function<bool()> op; // returns what the operation reported (true for operations without result)
        bool reports;
    };
    // A refused call has to leave no trace. Pinning A again, for example, neither takes over the
    // new path nor moves A to index 0. A group or one of its members cannot be grouped onto an
    // app; the member has to be taken out first.
    const Row rows[] = {
        {"pin own app", [&] { return store.pin(std::string("com.tavrelin.app"), "/x", bar); }, false},
        {"pin empty bundle ID", [&] { return store.pin(std::string(""), "/x", bar); }, false},
        {"pin absent bundle ID", [&] { return store.pin(std::nullopt, "/x", bar); }, false},
        {"pin empty path", [&] { return store.pin(std::string("Z"), "", bar); }, false},
        {"pin already pinned", [&] { return store.pin(std::string("A"), "/elsewhere", bar, 0); }, false},
        {"pin without bar", [&] { return store.pin(std::string("Z"), "/z", std::nullopt); }, false},
        {"unpin missing", [&] { return store.unpin("Z", bar); }, false},
        {"unpin without bar", [&] { return store.unpin("A", std::nullopt); }, false},
        {"group onto itself", [&] { return store.group("A", "A", bar); }, false},
        {"group a group onto an app", [&] { return store.group("group:" + groupID, "A", bar); }, false},
        {"group a member", [&] { return store.group("B", "A", bar); }, false},
        {"group without bar", [&] { return store.group("A", "B", std::nullopt); }, false},
        {"take out an ungrouped app", [&] { return store.takeOut("A", 0, {"A"}, bar); }, false},
        {"move last unit down",
         [&] {
             // The units are A and the group, so the group is already last and a step of 1 down
             // leaves it there. An unchanged position must not cause a write.
             store.moveUnit("group:" + groupID, 1, bar);
             return true;
         },
         true},
        {"move unknown unit",
         [&] {
             store.moveUnit("Z", -1, bar);
             return true;
         },
         true},
        {"reorder to the same order",
         [&] {
             // These are the units in their present order, so the merged result equals the stored
             // list.
             store.reorder({"A", "group:" + groupID}, bar);
             return true;
         },
         true},
        {"reorder unknown ids",
         [&] {
             // Neither id is a unit of this bar. Unknown ids are skipped and not inserted.
             store.reorder({"Y", "Z"}, bar);
             return true;
         },
         true},
        {"ungroup unknown group",
         [&] {
             store.ungroup("nope", bar);
             return true;
         },
         true},
        {"ungroup without bar",
         [&] {
             // The group does exist, but without a bar there is no list to look it up in.
             store.ungroup(groupID, std::nullopt);
             return true;
         },
         true},
    };
    // The rows share one store and one baseline. A row that changed something would also make the
    // rows after it fail, so the first name reported is the one to look at.
    for (const auto& r : rows) {
        EXPECT_EQ(r.op(), r.reports) << r.name;
        EXPECT_EQ(posts.take(), 0) << r.name;
        EXPECT_EQ(defaults->writes, writes) << r.name;
        EXPECT_EQ(store.entries(bar), before) << r.name;
    }
}

TEST(PinnedAppsStore, NotificationsReachOnlyObserversOfTheSameStore) {
    Platform::NotificationCenter center;
    auto defaults = makeDefaults();
    PinnedAppsStore real(defaults, center, std::nullopt);
    // It has its own defaults but the same notification center, so only the sender can keep the
    // two counters apart.
    PinnedAppsStore sample(makeDefaults(), center, std::nullopt);
    NotificationCounter realPosts(center, PinnedAppsStore::didChange, &real);
    NotificationCounter samplePosts(center, PinnedAppsStore::didChange, &sample);
    sample.pin(std::string("A"), "/a", bar);
    // No list contains a group g, yet the name is stored and announced. With the pin before it
    // that makes two posts.
    sample.renameGroup("g", std::string("x"));
    EXPECT_EQ(realPosts.take(), 0);
    EXPECT_EQ(samplePosts.take(), 2);
    real.pin(std::string("A"), "/a", bar);
    EXPECT_EQ(realPosts.take(), 1);
    EXPECT_EQ(samplePosts.take(), 0);
}

TEST(PinnedAppsStore, SingleListMigrationWaitsForDesktopsAndCopiesOnce) {
    Platform::NotificationCenter center;
    auto defaults = makeDefaults({
        {"pinnedApps", PlistValue::Array{record("A", "/a"), record("B", "/b")}},
        {"pinnedAppsByBar", PlistValue::Dictionary{{otherBar.text(), PlistValue::Array{record("X", "/x")}}}},
    });
    PinnedAppsStore store(defaults, center, std::nullopt);
    NotificationCounter posts(center, PinnedAppsStore::didChange, &store);

    // With an old list to copy but no bars known yet, the flag must stay unset. Setting it now
    // would end the migration before any bar had received the list.
    EXPECT_FALSE(store.migrateIfNeeded({}));
    EXPECT_TRUE(defaults->object("pinnedAppsPerBarMigrated").isAbsent());
    EXPECT_EQ(posts.take(), 0);

    // Only the first bar gets A and B, since the other one already holds X. One post covers the
    // whole migration, however many bars are passed.
    EXPECT_TRUE(store.migrateIfNeeded({bar, otherBar}));
    EXPECT_EQ(posts.take(), 1);
    EXPECT_EQ(defaults->object("pinnedAppsPerBarMigrated"), PlistValue(true));
    EXPECT_EQ(ids(store.entries(bar)), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ids(store.entries(otherBar)), (std::vector<std::string>{"X"})); // never replaced
    EXPECT_FALSE(defaults->object("pinnedApps").isAbsent());
    EXPECT_EQ(PinnedAppsStore(defaults, center, std::nullopt).byBar(), store.byBar());

    // Once the flag is set, a bar emptied by the user stays empty.
    store.unpin("A", bar);
    store.unpin("B", bar);
    // Discards the two posts of the unpins, so the check below counts only what the migration
    // sends.
    posts.take();
    // The bar is empty again and the old list still exists, so only the flag prevents A and B from
    // coming back.
    EXPECT_FALSE(store.migrateIfNeeded({bar}));
    EXPECT_TRUE(store.entries(bar).empty());
    EXPECT_EQ(posts.take(), 0);
}

TEST(PinnedAppsStore, AnOldListLongerThanABarHoldsGivesEachBarOnlyItsFirstApps) {
    Platform::NotificationCenter center;
    // Taken from the rules, so the test follows the limit if it changes; three times as many
    // records always exceed it.
    const std::size_t most = PinnedRules::maxApps;
    PlistValue::Array old;
    for (std::size_t i = 0; i < 3 * most; ++i) {
        const std::string id = "com.example.a" + std::to_string(i);
        old.push_back(record(id, "/Apps/" + id + ".app"));
    }
    auto defaults = makeDefaults({{"pinnedApps", old}});
    PinnedAppsStore store(defaults, center, std::nullopt);
    const std::vector<BarKey> bars{bar, otherBar, {"DISPLAY-2", "first"}, {"DISPLAY-2", "SPACE-5"}};
    EXPECT_TRUE(store.migrateIfNeeded(bars));
    EXPECT_EQ(defaults->object("pinnedAppsPerBarMigrated"), PlistValue(true));
    for (const auto& key : bars) {
        SCOPED_TRACE(key.text());
        const auto list = store.entries(key);
        // An assertion and not an expectation, because front() and back() on an empty list would
        // be undefined behaviour.
        ASSERT_EQ(list.size(), most);
        EXPECT_EQ(list.front().bundleID, "com.example.a0");
        // Ids count from 0, so the last one kept is most - 1: the list is cut at the end and keeps
        // its order.
        EXPECT_EQ(list.back().bundleID, "com.example.a" + std::to_string(most - 1));
        // The raw value is checked as well, since a list cut only in memory would still write too
        // many records for each bar.
        const PlistValue stored = storedList(*defaults, key);
        ASSERT_TRUE(stored.asArray());
        EXPECT_EQ(stored.asArray()->size(), most);
    }
    // The old list itself stays as it was, for the versions that read it.
    EXPECT_EQ(defaults->object("pinnedApps"), PlistValue(old));
}

// An old list that takes most of what the settings file may hold: the migration reaches the file,
// once, and so does a change made after it, so the next start neither migrates again nor loses it.
TEST(PinnedAppsStore, TheMigrationOfAnOldListNearTheFilesLimitIsSavedOnceAndSoAreLaterChanges) {
    TestSupport::TempDir dir;
    const auto file = dir / "com.tavrelin.app.json";
    // One MiB, handed to FileDefaults below as the largest size the settings file may have.
    const std::size_t limit = 1024 * 1024;
    PlistValue::Array old;
    // The six padded digits give every record the same length, so the total size depends only on
    // the count.
    for (int i = 0; i < 11000; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "com.example.a%06d", i);
        old.push_back(record(id, std::string("/Apps/") + id + ".app"));
    }
    const PlistValue::Dictionary stored{{"setupCompleted", true}, {"pinnedApps", old}};
    // Written compact, as earlier versions and other tools may: indented it would not be read.
    const std::string compact =
        Platform::PlistJson::encodeDomain(stored, Platform::PlistJson::Layout::compact);
    // These two assertions guard the premise: the compact text takes more than 786,432 of the
    // 1,048,576 bytes, and the default layout of the same data goes over the limit. If the encoder
    // or the records change so that this no longer holds, the test stops here.
    ASSERT_GT(compact.size(), limit * 3 / 4);
    ASSERT_GT(Platform::PlistJson::encodeDomain(stored).size(), limit);
    TestSupport::writeFile(file, compact);
    // The test neither advances this clock nor runs the loop, so it relies on flush() to bring the
    // changes to disk.
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop(clock);
    Platform::NotificationCenter center;
    {
        // The block ends the life of this object and its store before the file is opened again.
        // What is read afterwards has to come from disk.
        auto defaults = std::make_shared<Platform::FileDefaults>("", file, loop, limit);
        PinnedAppsStore store(defaults, center, std::nullopt);
        ASSERT_TRUE(store.migrateIfNeeded({bar}));
        // A change to another bar after the migration, to show that saving still works once the
        // copied records have been added to the large old list.
        ASSERT_TRUE(store.pin(std::string("com.example.later"), "/Apps/Later.app", otherBar));
        // What the stop asks: every change on disk.
        EXPECT_EQ(defaults->flush(), std::nullopt);
    }
    // A second object on the same file plays the next start.
    auto defaults = std::make_shared<Platform::FileDefaults>("", file, loop, limit);
    EXPECT_EQ(defaults->object(PinnedAppsStore::migratedKey), PlistValue(true));
    PinnedAppsStore store(defaults, center, std::nullopt);
    // The second bar is passed only now, but the flag read from the file already ends the
    // migration, so that bar keeps just its later pin.
    EXPECT_FALSE(store.migrateIfNeeded({bar, otherBar}));
    EXPECT_EQ(store.entries(bar).size(), PinnedRules::maxApps);
    EXPECT_EQ(ids(store.entries(otherBar)), (std::vector<std::string>{"com.example.later"}));
    EXPECT_EQ(defaults->object(PinnedAppsStore::oldListKey), PlistValue(old));
}

TEST(PinnedAppsStore, MigrationWithNothingToCopySetsTheFlagQuietly) {
    Platform::NotificationCenter center;
    auto defaults = makeDefaults();
    PinnedAppsStore store(defaults, center, std::nullopt);
    NotificationCounter posts(center, PinnedAppsStore::didChange, &store);
    // With no old list there is nothing to wait for, so even an empty list of bars completes the
    // migration. Compare the earlier test, where a list was waiting and the same call returned
    // false.
    EXPECT_TRUE(store.migrateIfNeeded({}));
    EXPECT_EQ(defaults->object("pinnedAppsPerBarMigrated"), PlistValue(true));
    // Setting the flag must not create an empty dictionary of lists as a side effect.
    EXPECT_TRUE(defaults->object("pinnedAppsByBar").isAbsent());
    EXPECT_EQ(posts.take(), 0);
}

TEST(PinnedAppsStore, MigrationFillsStoredEntriesThatReadAsEmpty) {
    Platform::NotificationCenter center;
    // The bar has a key, but its only element is text and decodes to no apps. Such an entry counts
    // as empty and is overwritten, unlike the readable X in the earlier migration test.
    auto defaults = makeDefaults({
        {"pinnedApps", PlistValue::Array{record("A", "/a")}},
        {"pinnedAppsByBar", PlistValue::Dictionary{{bar.text(), PlistValue::Array{"not a record"}}}},
    });
    PinnedAppsStore store(defaults, center, std::nullopt);
    EXPECT_TRUE(store.migrateIfNeeded({bar}));
    EXPECT_EQ(storedList(*defaults, bar), PlistValue(PlistValue::Array{record("A", "/a")}));
}

TEST(PinnedAppsStore, OldKeyListIsAdoptedOnceAndNeverAgainAfterTheBarWasEmptied) {
    Platform::NotificationCenter center;
    const std::string oldKey = "DISPLAY-1/id:7";
    auto defaults = makeDefaults(
        {{"pinnedAppsByBar", PlistValue::Dictionary{{oldKey, PlistValue::Array{record("A", "/a")}}}}});
    // Each pair names the present key of a bar and the old text under which its list may still be
    // stored.
    const std::vector<DisplayDesktops::OldNumberKey> pairs{{bar, oldKey}};
    {
        PinnedAppsStore store(defaults, center, std::nullopt);
        NotificationCounter posts(center, PinnedAppsStore::didChange, &store);
        EXPECT_TRUE(store.adoptOldNumberKeys(pairs));
        EXPECT_EQ(posts.take(), 1);
        EXPECT_EQ(ids(store.entries(bar)), (std::vector<std::string>{"A"}));
        // Every update cycle asks again; nothing more happens.
        EXPECT_FALSE(store.adoptOldNumberKeys(pairs));
        EXPECT_EQ(posts.take(), 0);

        ASSERT_TRUE(store.unpin("A", bar));
        // The bar is empty and the old list is still stored, just as before the first adoption.
        // The store must therefore remember that it adopted, and not judge by the missing entry.
        EXPECT_FALSE(store.adoptOldNumberKeys(pairs));
        EXPECT_TRUE(store.entries(bar).empty());
        EXPECT_EQ(posts.take(), 1); // the unpin only
    }
    // Not after a restart either, and the old entry stays for other versions.
    PinnedAppsStore restarted(defaults, center, std::nullopt);
    // This store has only the defaults in common with the first one, so the record of the adoption
    // must have been saved there.
    EXPECT_FALSE(restarted.adoptOldNumberKeys(pairs));
    EXPECT_TRUE(restarted.entries(bar).empty());
    // The raw entry is decoded directly, which shows that adoption copied the list and did not
    // move it.
    EXPECT_EQ(ids(PinnedRules::decode(defaults->object("pinnedAppsByBar").asDictionary()->at(oldKey))),
              (std::vector<std::string>{"A"}));
}

TEST(PinnedAppsStore, AdoptionNeverReplacesAStoredValue) {
    Platform::NotificationCenter center;
    const std::string oldKey = "DISPLAY-1/id:7";
    auto defaults = makeDefaults({{"pinnedAppsByBar", PlistValue::Dictionary{
                                                          {oldKey, PlistValue::Array{record("A", "/a")}},
                                                          {bar.text(), PlistValue::Array{record("B", "/b")}},
                                                      }}});
    PinnedAppsStore store(defaults, center, std::nullopt);
    // The present key already holds B, so A is not copied, merged or appended, and the call
    // reports no change.
    EXPECT_FALSE(store.adoptOldNumberKeys({{bar, oldKey}}));
    EXPECT_EQ(ids(store.entries(bar)), (std::vector<std::string>{"B"}));
}

TEST(PinnedAppsStore, GroupNamesSurviveADamagedNeighbour) {
    Platform::NotificationCenter center;
    // One usable name, one number and one made only of whitespace. The last two read as the
    // fallback "Group", the same as a name that was never stored.
    auto defaults = makeDefaults({{"pinnedGroupNames", PlistValue::Dictionary{
                                                           {"g1", "Work"},
                                                           {"g2", 42},
                                                           {"g3", "\t\n "},
                                                       }}});
    PinnedAppsStore store(defaults, center, std::nullopt);
    EXPECT_EQ(store.groupName("g1"), "Work");
    EXPECT_EQ(store.groupName("g2"), "Group");
    EXPECT_EQ(store.groupName("g3"), "Group");
    EXPECT_EQ(store.groupName("missing"), "Group");

    // A blank name is not refused and does not remove the entry; the fallback text itself is
    // stored for g4.
    store.renameGroup("g4", std::string("  "));
    store.renameGroup("g5", std::string("Games"));
    const auto names = *defaults->object("pinnedGroupNames").asDictionary();
    EXPECT_EQ(names.at("g1"), PlistValue("Work"));
    EXPECT_EQ(names.at("g2"), PlistValue(42)); // left as read
    EXPECT_EQ(names.at("g4"), PlistValue("Group"));
    EXPECT_EQ(store.groupName("g5"), "Games");
    EXPECT_EQ(store.groupName("g1"), "Work");

    // A names value that is no dictionary at all starts a fresh one.
    defaults->set("pinnedGroupNames", "garbage");
    // The value was replaced behind the store's back, and the answer changes without building a
    // new store. Names are thus looked up in defaults and not kept from construction.
    EXPECT_EQ(store.groupName("g1"), "Group");
    store.renameGroup("g1", std::string("Work"));
    EXPECT_EQ(defaults->object("pinnedGroupNames"), PlistValue(PlistValue::Dictionary{{"g1", "Work"}}));
}

TEST(PinnedAppsStore, DamagedDomainKeepsEveryReadableList) {
    Platform::NotificationCenter center;
    // In bar/1 the empty group of A reads as no group, the second A is a repeat, and the records
    // with an empty path or a numeric bundle ID are skipped, which leaves A and C. In bar/2 the
    // element 5 is no record at all and makes the whole list unreadable, D included.
    auto defaults = makeDefaults({{"pinnedAppsByBar", PlistValue::Dictionary{
                                                          {"bar/1",
                                                           PlistValue::Array{
                                                               record("A", "/a", ""),
                                                               record("A", "/second"),
                                                               record("B", ""),
                                                               PlistValue::Dictionary{{"bundleID", 3}},
                                                               record("C", "/c", "g"),
                                                           }},
                                                          {"bar/2", PlistValue::Array{record("D", "/d"), 5}},
                                                          {"bar/3", "text"},
                                                          {"bar/4", PlistValue::Array{}},
                                                      }}});
    PinnedAppsStore store(defaults, center, std::nullopt);
    EXPECT_EQ(store.entries(BarKey{"bar", "1"}),
              (std::vector<PinnedApp>{{"A", "/a", std::nullopt}, {"C", "/c", "g"}}));
    // Only bar/1 yields apps. Unreadable and empty lists get no key in the mirror, so callers
    // cannot tell them from bars that were never stored.
    EXPECT_EQ(store.byBar().size(), 1u);

    // Writing one bar leaves the unreadable values of the others untouched.
    store.pin(std::string("E"), "/e", BarKey{"bar", "1"});
    const auto stored = *defaults->object("pinnedAppsByBar").asDictionary();
    EXPECT_EQ(stored.at("bar/2"), PlistValue(PlistValue::Array{record("D", "/d"), 5}));
    EXPECT_EQ(stored.at("bar/3"), PlistValue("text"));

    // A top-level value of the wrong kind reads as no lists at all.
    PinnedAppsStore wrongKind(makeDefaults({{"pinnedAppsByBar", PlistValue::Array{}},
                                            {"pinnedApps", PlistValue::Dictionary{}},
                                            {"pinnedAppsPerBarMigrated", "no"}}),
                              center, std::nullopt);
    EXPECT_TRUE(wrongKind.byBar().empty());
    // Text in place of the flag does not count as set, so the migration still runs. The old list
    // has the wrong kind too and gives nothing to copy.
    EXPECT_TRUE(wrongKind.migrateIfNeeded({bar}));
}

} // namespace PinnedAppsStoreTestFile
