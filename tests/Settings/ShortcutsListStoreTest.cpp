/*
 * Checks how the shortcuts list is read, written and edited, from the pure rules up to the store
 * that keeps it. The rules tests turn plist values into entries and back, move entries by key, and
 * parse a text listing of shortcuts. The store tests then make edits over an in-memory defaults
 * domain, counting both writes and notifications so that a no-op can be told from a rewrite of the
 * same value. What an unset list reads as depends on the process-wide table of system locations,
 * which the last test swaps row by row and takes away again.
 */
#include <gtest/gtest.h>

#include "Settings/ShortcutRules.h"
#include "Settings/ShortcutsListStore.h"
#include "StoreTestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ShortcutsListStoreTestFile {

using Platform::PlistValue;
using StoreTestSupport::makeDefaults;
using StoreTestSupport::NotificationCounter;

namespace {
// Values are of any plist type, so a test can also write a malformed record, such as a number
// where the kind's string belongs.
PlistValue::Dictionary rec(std::initializer_list<std::pair<const std::string, PlistValue>> fields) {
    return PlistValue::Dictionary(fields);
}
// 36 characters in the 8-4-4-4-12 form. The listing test cuts off the first one to get text that
// no longer counts as an identifier.
const std::string uuid = "0F2A6C1E-3B4D-4E5F-8A9B-1C2D3E4F5A6B";
} // namespace

TEST(ShortcutRules, DecodeDefaultsVersusStoredLists) {
    Platform::NotificationCenter center;
    struct Row {
        const char* name;
        PlistValue stored;
        std::vector<ShortcutEntry> want;
    };
    // Two kinds of damage are kept apart. A value that is no list, or a list holding a
    // non-dictionary, is rejected whole and reads as the defaults, even if its other records are
    // good. A list of dictionaries is taken as stored: bad records drop out one by one, and an
    // empty result stays empty. In the last row five of ten records survive. An empty id, a
    // non-string name and a non-string kind are skipped, and so are the second entry with the same
    // identifier and the repeated path. An unknown id is kept, an empty identifier reads as none,
    // and extra fields are ignored.
    const Row rows[] = {
        {"nothing stored", PlistValue(), ShortcutRules::defaults()},
        {"not a list", PlistValue("builtin:launchpad"), ShortcutRules::defaults()},
        {"a list with a non-dictionary", PlistValue::Array{rec({{"kind", "app"}, {"path", "/a"}}), 3},
         ShortcutRules::defaults()},
        {"stored empty list", PlistValue::Array{}, {}},
        {"every record skipped", PlistValue::Array{rec({{"kind", "nope"}}), rec({{"kind", "app"}})}, {}},
        {"records of each kind, bad ones skipped, first of a key wins",
         PlistValue::Array{
             rec({{"kind", "builtin"}, {"id", "launchpad"}}),
             rec({{"kind", "builtin"}, {"id", "notInTheTable"}}),
             rec({{"kind", "builtin"}, {"id", ""}}),
             rec({{"kind", "appleShortcut"}, {"name", "Morning"}, {"identifier", ""}}),
             rec({{"kind", "appleShortcut"}, {"name", "Evening"}, {"identifier", uuid}}),
             rec({{"kind", "appleShortcut"}, {"name", "Other name"}, {"identifier", uuid}}),
             rec({{"kind", "appleShortcut"}, {"name", 5}}),
             rec({{"kind", "app"}, {"path", "/Applications/A.app"}}),
             rec({{"kind", "app"}, {"path", "/Applications/A.app"}, {"extra", true}}),
             rec({{"kind", 1}, {"path", "/x"}}),
         },
         {ShortcutEntry::builtin("launchpad"), ShortcutEntry::builtin("notInTheTable"),
          ShortcutEntry::appleShortcut("Morning"), ShortcutEntry::appleShortcut("Evening", uuid),
          ShortcutEntry::app("/Applications/A.app")}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ShortcutRules::decode(r.stored), r.want) << r.name;
    EXPECT_EQ(ShortcutRules::defaults().size(), 5u);
    // The app's own settings entry comes last, after the four system ones.
    EXPECT_EQ(ShortcutRules::defaults()[4], ShortcutEntry::builtin("tavrelinSettings"));
}

TEST(ShortcutRules, EncodeRoundTripsAndKeysEntries) {
    Platform::NotificationCenter center;
    const std::vector<ShortcutEntry> list{ShortcutEntry::builtin("screenshot"),
                                          ShortcutEntry::appleShortcut("A"),
                                          ShortcutEntry::appleShortcut("B", uuid), ShortcutEntry::app("/p")};
    EXPECT_EQ(ShortcutRules::decode(ShortcutRules::encode(list)), list);
    // A missing identifier is left out of the record, not written as an empty string.
    EXPECT_EQ(ShortcutRules::encode({ShortcutEntry::appleShortcut("A")}),
              PlistValue(PlistValue::Array{rec({{"kind", "appleShortcut"}, {"name", "A"}})}));
    // The key is what remove and move take and what makes two entries duplicates. A shortcut is
    // keyed by its identifier if it has one, otherwise by its name, so renaming an identified
    // shortcut does not make it a new entry.
    EXPECT_EQ(list[0].key(), "builtin:screenshot");
    EXPECT_EQ(list[1].key(), "shortcut:A");
    EXPECT_EQ(list[2].key(), "shortcut:" + uuid);
    EXPECT_EQ(list[3].key(), "app:/p");
}

TEST(ShortcutRules, Moved) {
    Platform::NotificationCenter center;
    const std::vector<ShortcutEntry> list{ShortcutEntry::app("/a"), ShortcutEntry::app("/b"),
                                          ShortcutEntry::app("/c")};
    // The offset is clamped to the ends of the list: "/b" at index 1 moved by -3 lands at 0, not
    // at -2.
    EXPECT_EQ(ShortcutRules::moved(list, "app:/b", -3),
              (std::vector<ShortcutEntry>{ShortcutEntry::app("/b"), ShortcutEntry::app("/a"),
                                          ShortcutEntry::app("/c")}));
    EXPECT_EQ(ShortcutRules::moved(list, "app:/a", 10),
              (std::vector<ShortcutEntry>{ShortcutEntry::app("/b"), ShortcutEntry::app("/c"),
                                          ShortcutEntry::app("/a")}));
    // An unknown key, a step past the end from the last place and the lowest 32-bit offset from
    // the first place all leave the list as it was.
    EXPECT_EQ(ShortcutRules::moved(list, "app:/z", 1), list);
    EXPECT_EQ(ShortcutRules::moved(list, "app:/c", 1), list);
    EXPECT_EQ(ShortcutRules::moved(list, "app:/a", INT32_MIN), list);
}

TEST(ShortcutRules, ParseShortcutsList) {
    Platform::NotificationCenter center;
    // Lines end here in LF, CRLF, a lone CR, U+2028 or U+0085, and the last has no ending at all.
    // The padding around "Padded" is U+00A0 and U+3000, so trimming has to know more than ASCII
    // spaces.
    const std::string listing = "Morning Routine (" + uuid + ")\n" + // with identifier
                                "Notes (old)\r\n" +                  // parentheses that are no identifier
                                "  \t\n" +                           // blank line
                                "(" + uuid + ")\r" +                 // identifier without a name
                                "\xC2\xA0Padded\xE3\x80\x80 (" + uuid + ")\xE2\x80\xA8" + "Plain\xC2\x85" +
                                "Last (" + uuid.substr(1) + ")";
    // Six entries from seven lines, as the blank one is dropped. A bracketed tail is split off
    // only when it is a whole identifier with a name before it; otherwise the full line is the
    // name, brackets included.
    const std::vector<ShortcutRules::ListedShortcut> want{
        {"Morning Routine", uuid},        {"Notes (old)", std::nullopt},
        {"(" + uuid + ")", std::nullopt}, {"Padded", uuid},
        {"Plain", std::nullopt},          {"Last (" + uuid.substr(1) + ")", std::nullopt},
    };
    EXPECT_EQ(ShortcutRules::parseShortcutsList(listing), want);
    EXPECT_TRUE(ShortcutRules::parseShortcutsList("").empty());
    EXPECT_EQ(
        ShortcutRules::parseShortcutsList("Only names\nNo ids\n"),
        (std::vector<ShortcutRules::ListedShortcut>{{"Only names", std::nullopt}, {"No ids", std::nullopt}}));
}

TEST(ShortcutsListStore, FirstEditStoresTheDefaultsWithTheChange) {
    // Declared first so that it is destroyed last, after the store and the counter that hold on to
    // it.
    Platform::NotificationCenter center;
    auto defaults = makeDefaults();
    ShortcutsListStore store(defaults, center);
    NotificationCounter posts(center, ShortcutsListStore::didChange, &store);
    EXPECT_EQ(store.entries(), ShortcutRules::defaults());

    // Nothing is stored yet, so the edit starts from the defaults and stores the whole remaining
    // list, not just the difference.
    store.remove("builtin:launchpad");
    EXPECT_EQ(posts.take(), 1);
    auto want = ShortcutRules::defaults();
    want.erase(want.begin() + 1);
    EXPECT_EQ(ShortcutRules::decode(defaults->object("shortcutEntries")), want);

    // No-ops write nothing and post nothing.
    const int writes = defaults->writes;
    // Already in the list by key, so it is not added twice.
    store.add(ShortcutEntry::builtin("screenshot"));
    store.remove("app:/not/there");
    // Already first, so the clamped move changes nothing.
    store.move("builtin:missionControl", -1);
    store.move("app:/not/there", 2);
    EXPECT_EQ(defaults->writes, writes);
    EXPECT_EQ(posts.take(), 0);

    store.add(ShortcutEntry::appleShortcut("Morning", uuid));
    // The new entry was appended at index 4, after the four left by the removal, so -3 brings it
    // to index 1. The add and the move post once each.
    store.move("shortcut:" + uuid, -3);
    EXPECT_EQ(posts.take(), 2);
    EXPECT_EQ(store.entries()[1], ShortcutEntry::appleShortcut("Morning", uuid));

    // An empty list stays stored as empty, not the defaults.
    store.set({});
    // Compares the raw value, since an absent one would read back as the defaults.
    EXPECT_EQ(defaults->object("shortcutEntries"), PlistValue(PlistValue::Array{}));
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(posts.take(), 1);
}

TEST(ShortcutsListStore, EditOfADamagedListKeepsItsReadableEntries) {
    Platform::NotificationCenter center;
    auto defaults = makeDefaults({{"shortcutEntries", PlistValue::Array{
                                                          rec({{"kind", "app"}, {"path", "/a"}}),
                                                          rec({{"kind", "mystery"}}),
                                                          rec({{"kind", "builtin"}, {"id", "launchpad"}}),
                                                      }}});
    ShortcutsListStore store(defaults, center);
    // A second store over the same domain. The counter observes only the first one as sender, so
    // an edit made here must not be counted.
    ShortcutsListStore other(defaults, center);
    NotificationCounter posts(center, ShortcutsListStore::didChange, &store);
    // The edit works on the entries that could be read: the unknown kind is passed over and does
    // not throw the list back to the defaults.
    store.add(ShortcutEntry::app("/b"));
    EXPECT_EQ(store.entries(),
              (std::vector<ShortcutEntry>{ShortcutEntry::app("/a"), ShortcutEntry::builtin("launchpad"),
                                          ShortcutEntry::app("/b")}));
    other.add(ShortcutEntry::app("/c"));
    EXPECT_EQ(posts.take(), 1); // only its own store's post
}

TEST(ShortcutsListStore, ANewListHoldsTheBuiltInsThisDesktopsTableNamesAndAStoredListIsKept) {
    using Platform::SystemLocations;
    const SystemLocations first = SystemLocations::forHome("/home/u", "", "/opt/tavrelin/tavrelin");
    // A desktop whose table names none of the system apps, as the X11 desktop's does.
    SystemLocations bare = first;
    bare.missionControlApp = bare.launchpadApp = bare.appsApp = bare.screenshotApp = bare.systemSettingsApp =
        "";
    // One that names only a screenshot app and the renamed launcher.
    SystemLocations some = bare;
    // The launcher entry is expected although launchpadApp is blank: appsApp alone is enough for
    // "launchpad" to be among the defaults.
    some.screenshotApp = "/usr/share/applications/screenshot.desktop";
    some.appsApp = "/usr/share/applications/apps.desktop";
    // Mission Control is absent from two of the three tables, which shows that a stored list is
    // not filtered by the table.
    const std::vector<ShortcutEntry> stored{ShortcutEntry::builtin("missionControl"),
                                            ShortcutEntry::app("/usr/share/applications/xterm.desktop")};
    struct Row {
        const char* name;
        SystemLocations table;
        std::vector<std::string> ids;
    };
    const Row rows[] = {
        {"the table as first written",
         first,
         {"missionControl", "launchpad", "screenshot", "systemSettings", "tavrelinSettings"}},
        {"no system apps", bare, {"tavrelinSettings"}},
        {"some", some, {"launchpad", "screenshot", "tavrelinSettings"}},
    };
    for (const auto& r : rows) {
        // Has to come before the defaults are read: defaultEntries() takes no table and goes by
        // the installed one.
        SystemLocations::install(r.table);
        std::vector<ShortcutEntry> want;
        // Built in the order of the ids, so the comparisons check the order of the defaults as
        // well as their content.
        for (const auto& id : r.ids)
            want.push_back(ShortcutEntry::builtin(id));
        Platform::NotificationCenter center;
        auto defaults = makeDefaults();
        ShortcutsListStore store(defaults, center);
        EXPECT_EQ(store.entries(), want) << r.name;
        EXPECT_EQ(ShortcutsListStore::defaultEntries(), want) << r.name;
        // A damaged value reads as the default list too.
        defaults->set("shortcutEntries", PlistValue("builtin:launchpad"));
        EXPECT_EQ(store.entries(), want) << r.name;
        // A stored list is the person's: kept as it is, entries the table does not name included.
        store.set(stored);
        EXPECT_EQ(store.entries(), stored) << r.name;
    }
    // The installed table outlives the test, so it is taken away here; otherwise later tests in
    // the same process would get their defaults from the last row. The checks above are EXPECTs,
    // which do not return early, so a failed one still reaches this line.
    SystemLocations::install(std::nullopt);
}

} // namespace ShortcutsListStoreTestFile
