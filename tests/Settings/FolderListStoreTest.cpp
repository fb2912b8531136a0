/*
 * Checks how the stored "barFolders" value becomes the folders a bar shows, and what each edit
 * leaves behind in the defaults. The tests seed defaults, drive a store from the fixture over real
 * folders in a temporary directory, and compare the shown paths with the stored entries. Write and
 * notification counts prove that an edit without effect stays silent. The last test calls the list
 * rules directly, without a store.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Posix/PosixFileSystem.h"
#include "Settings/FolderListStore.h"
#include "Settings/FolderRules.h"
#include "StoreTestSupport.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace FolderListStoreTestFile {

namespace fs = std::filesystem;
using Platform::PlistValue;
using StoreTestSupport::makeDefaults;
using StoreTestSupport::NotificationCounter;
using Paths = std::vector<std::string>;

namespace {

// Records with a path and no bookmark. An empty argument gives a stored empty list, which the
// store treats differently from no list at all.
PlistValue folders(std::initializer_list<std::string> paths) {
    PlistValue::Array array;
    for (const auto& p : paths)
        array.emplace_back(PlistValue::Dictionary{{"path", p}});
    return array;
}

// Has to outlive its stores, because their callback reads showDownloads through this.
struct Fixture {
    TestSupport::TempDir dir;
    Platform::PosixFileSystem files;
    Platform::NotificationCenter center;
    // Read through the callback, so a test can flip it after the store was built.
    bool showDownloads = false;

    // Creates the folder as well. Tests that need a path with nothing behind it join it to dir
    // themselves.
    std::string folder(const std::string& name) {
        fs::create_directories(dir / name);
        return (dir / name).string();
    }
    FolderListStore store(std::shared_ptr<Platform::Defaults> defaults) {
        return FolderListStore(
            std::move(defaults), center, [this] { return showDownloads; }, files);
    }
};

} // namespace

TEST(FolderListStore, SharedListFallsBackToDownloadsUntilOneIsStored) {
    Fixture f;
    // The folder has to exist, since shownPaths leaves out what it cannot find on disk.
    fs::create_directories(FolderRules::downloadsPath());
    auto defaults = makeDefaults();
    auto store = f.store(defaults);
    EXPECT_TRUE(store.sharedList().empty());
    f.showDownloads = true;
    EXPECT_EQ(store.sharedList(), (std::vector<BarFolder>{{FolderRules::downloadsPath(), std::nullopt}}));
    EXPECT_EQ(store.shownPaths(std::nullopt, false), (Paths{FolderRules::downloadsPath()}));
    // The fallback is worked out on reading and never stored, so turning the setting off again
    // would leave nothing behind.
    EXPECT_EQ(defaults->writes, 0);

    // An empty list that was stored is a decision of its own: showDownloads is still on here, yet
    // Downloads no longer appears.
    store.set({}, FolderScope::shared());
    EXPECT_EQ(defaults->object("barFolders"),
              PlistValue(PlistValue::Dictionary{{"shared", PlistValue::Array{}}}));
    EXPECT_TRUE(store.sharedList().empty());
    EXPECT_TRUE(store.shownPaths(std::nullopt, false).empty());
}

TEST(FolderListStore, PerDisplayListsAndTheCopyOnFirstEdit) {
    Fixture f;
    const std::string a = f.folder("A"), b = f.folder("B");
    auto defaults =
        makeDefaults({{"barFolders", PlistValue::Dictionary{
                                         {"shared", folders({a})},
                                         {"displays", PlistValue::Dictionary{{"EMPTY", folders({})}}},
                                     }}});
    auto store = f.store(defaults);
    NotificationCounter posts(f.center, FolderListStore::didChange, &store);

    // The second argument turns the lists per display on. With it the stored empty list of EMPTY
    // wins over the shared one; without it the shared list shows.
    EXPECT_TRUE(store.shownPaths(std::string("EMPTY"), true).empty());
    EXPECT_EQ(store.shownPaths(std::string("EMPTY"), false), (Paths{a}));
    // A display with no list of its own, and no display at all, both fall back to the shared list.
    EXPECT_EQ(store.shownPaths(std::string("OTHER"), true), (Paths{a}));
    EXPECT_EQ(store.shownPaths(std::nullopt, true), (Paths{a}));

    // Adding what the shared list already shows gives the display its own copy.
    store.add(a, FolderScope::display("OTHER"));
    // Making the copy counts as a change even though the shown folders stay the same.
    EXPECT_EQ(posts.take(), 1);
    ASSERT_TRUE(store.ownList("OTHER").has_value());
    EXPECT_EQ(store.ownList("OTHER")->size(), 1u);
    // From here both lists contain the folder, so adding it again must neither write nor post.
    const int writes = defaults->writes;
    store.add(a, FolderScope::display("OTHER"));
    store.add(a, FolderScope::shared());
    EXPECT_EQ(defaults->writes, writes);
    EXPECT_EQ(posts.take(), 0);

    store.add(b, FolderScope::display("OTHER"));
    // The new folder goes to the end of the display's own copy, and the shared list does not gain
    // it.
    EXPECT_EQ(store.shownPaths(std::string("OTHER"), true), (Paths{a, b}));
    EXPECT_EQ(store.shownPaths(std::string("OTHER"), false), (Paths{a}));
    // The stored entry carries a bookmark and the empty list of the other display stays.
    EXPECT_TRUE(store.ownList("OTHER")->at(1).bookmark.has_value());
    // An empty list rather than nullopt: the edits of OTHER rewrote the domain without dropping
    // this entry.
    EXPECT_EQ(store.ownList("EMPTY"), std::vector<BarFolder>{});
    EXPECT_EQ(posts.take(), 1);
}

TEST(FolderListStore, MovedFolderShowsAtItsNewPlaceAndCanStillBeRemovedOrMoved) {
    Fixture f;
    auto defaults = makeDefaults({{"barFolders", PlistValue::Dictionary{{"shared", folders({})}}}});
    auto store = f.store(defaults);
    const std::string projects = f.folder("Projects"), music = f.folder("Music"), photos = f.folder("Photos");
    // Adding while the folders exist stores a bookmark with each, which is what lets the store
    // follow the rename below.
    for (const auto& p : {projects, music, photos})
        store.add(p, FolderScope::shared());

    const std::string work = (f.dir / "Work").string();
    fs::rename(projects, work);
    EXPECT_EQ(store.shownPaths(std::nullopt, false), (Paths{work, music, photos}));
    EXPECT_EQ(store.sharedList()[0].path, projects); // never written back

    // The bar and the editor name the folder by where it is shown.
    store.move(work, 10, FolderScope::shared());
    // Ten places down from index 0 runs past the end, so the folder stops at the last place.
    EXPECT_EQ(store.shownPaths(std::nullopt, false), (Paths{music, photos, work}));
    NotificationCounter posts(f.center, FolderListStore::didChange, &store);
    store.remove(work, FolderScope::shared());
    EXPECT_EQ(posts.take(), 1);
    EXPECT_EQ(store.shownPaths(std::nullopt, false), (Paths{music, photos}));
    // The entry itself is gone from the stored list, not merely hidden from the shown one.
    EXPECT_EQ(store.sharedList().size(), 2u);

    // An unknown path and moving the first folder further up both change nothing, so neither may
    // post.
    store.remove((f.dir / "nothing").string(), FolderScope::shared());
    store.move(music, -1, FolderScope::shared());
    EXPECT_EQ(posts.take(), 0);
}

TEST(FolderListStore, TwoEntriesOfOneFolderShowOnce) {
    Fixture f;
    const std::string a = f.folder("A"), gone = (f.dir / "Gone").string();
    auto defaults = makeDefaults();
    auto store = f.store(defaults);
    // The first two entries lead to the same folder, one by its path and one by its bookmark, and
    // the third leads nowhere. So three are stored and one is shown.
    store.set({{a, std::nullopt}, {gone, f.files.bookmark(a)}, {(f.dir / "Missing").string(), std::nullopt}},
              FolderScope::shared());
    EXPECT_EQ(store.shownPaths(std::nullopt, false), (Paths{a}));
    EXPECT_EQ(store.sharedList().size(), 3u); // a folder that cannot be found stays stored
}

TEST(FolderListStore, DamagedDomainKeepsTheReadableEntries) {
    Fixture f;
    const std::string a = f.folder("A"), b = f.folder("B");
    struct Row {
        const char* name;
        PlistValue stored;
        Paths sharedShown;
        // nullopt expects no own list, which is not the same as an own list without entries.
        std::optional<size_t> ownCount; // of display "D"
    };
    // In the last row the shared list has five records: the path 3 and the empty path are dropped,
    // and A occurs twice but shows once, which leaves A and B.
    const Row rows[] = {
        {"top level not a dictionary", PlistValue("x"), {}, std::nullopt},
        {"shared of a wrong kind reads as an empty stored list",
         PlistValue::Dictionary{{"shared", 5}},
         {},
         std::nullopt},
        {"displays of a wrong kind",
         PlistValue::Dictionary{{"shared", folders({a})}, {"displays", "x"}},
         {a},
         std::nullopt},
        {"bad records skipped",
         PlistValue::Dictionary{
             {"shared",
              PlistValue::Array{PlistValue::Dictionary{{"path", a}, {"bookmark", "not data"}},
                                PlistValue::Dictionary{{"path", 3}}, PlistValue::Dictionary{{"path", ""}},
                                PlistValue::Dictionary{{"path", a}}, PlistValue::Dictionary{{"path", b}}}},
             {"displays",
              PlistValue::Dictionary{{"D", PlistValue::Array{PlistValue::Dictionary{{"path", b}}, 1}}}}},
         {a, b},
         0},
    };
    for (const auto& r : rows) {
        // Keeps Downloads out of the result, so an empty expectation really means that no entry
        // was readable.
        f.showDownloads = false;
        auto store = f.store(makeDefaults({{"barFolders", r.stored}}));
        EXPECT_EQ(store.shownPaths(std::nullopt, false), r.sharedShown) << r.name;
        auto own = store.ownList("D");
        EXPECT_EQ(own ? std::optional<size_t>(own->size()) : std::nullopt, r.ownCount) << r.name;
    }

    // Writing one scope keeps the other entries as read.
    auto defaults = makeDefaults({{"barFolders", PlistValue::Dictionary{{"shared", "odd"}, {"extra", 1}}}});
    auto store = f.store(defaults);
    store.add(a, FolderScope::display("D"));
    // Copied within the statement, so the later checks do not depend on the value that object()
    // returned.
    const auto stored = *defaults->object("barFolders").asDictionary();
    // The odd value survives as it was stored; writing back the list as parsed would have replaced
    // it.
    EXPECT_EQ(stored.at("shared"), PlistValue("odd"));
    EXPECT_EQ(stored.at("extra"), PlistValue(1));
    // The copy for D started from a shared value that reads as no folders, so only the added one
    // shows.
    EXPECT_EQ(store.shownPaths(std::string("D"), true), (Paths{a}));
}

TEST(FolderRules, Moved) {
    const std::vector<BarFolder> list{{"/a", std::nullopt}, {"/b", std::nullopt}, {"/c", std::nullopt}};
    // The step is cut at the end of the list: /a goes from index 0 to index 2, not to 10.
    EXPECT_EQ(FolderRules::moved(list, "/a", 10),
              (std::vector<BarFolder>{{"/b", std::nullopt}, {"/c", std::nullopt}, {"/a", std::nullopt}}));
    // A path that is not in the list gives the list back unchanged.
    EXPECT_EQ(FolderRules::moved(list, "/z", 1), list);
    EXPECT_EQ(FolderRules::removed(list, "/b"),
              (std::vector<BarFolder>{{"/a", std::nullopt}, {"/c", std::nullopt}}));
    const BarFolder withBookmark{"/d", std::vector<uint8_t>{1, 2}};
    // The bookmark bytes have to survive the round trip, or a moved folder could not be found
    // after a restart.
    EXPECT_EQ(FolderRules::decode(FolderRules::encode({withBookmark})), std::vector<BarFolder>{withBookmark});
}

} // namespace FolderListStoreTestFile
