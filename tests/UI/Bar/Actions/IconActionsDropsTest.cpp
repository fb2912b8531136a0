/*
 * Drops apps, files and folders on a bar and checks both the answer, taken or refused, and what
 * changed in the pins, the opened URLs, the trash or the stored folder lists. The drop() helper
 * passes the action to handleDrop for one display's panel and settles before it returns, so tests
 * can read the results at once. Pins are kept per bar key, while folders go to the shared list or,
 * with lists per display turned on, to the list of the display that took the drop.
 */
#include <gtest/gtest.h>

#include "Platform/Sim/SimAppBundles.h"
#include "Settings/FolderListStore.h"
#include "Settings/FolderRules.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Actions/IconActionsWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace IconActionsDropsTestFile {

using namespace IconActionsWorld;

namespace {

// Pins are stored under this pair, so the same app can be pinned on the side display's bar without
// counting as a repeat here.
const BarKey mainKey{mainUUID, "first"};

/// An app bundle on disk whose information list names its bundle identifier.
void addAppBundle(World& w, const std::string& path, const std::string& bundleID) {
    // Two steps: the folder makes the path exist, and the bundle entry supplies the information
    // read from it. A path given just the first step has no bundle identifier.
    w.files.addFolder(path);
    w.desk->appBundles().addBundle(
        path, {Platform::PlistValue::Dictionary{{"CFBundleIdentifier", Platform::PlistValue(bundleID)}}, {}});
}

// Keeps the order of the stored entries, so a comparison also checks where a pin went.
std::vector<std::string> pinnedIDs(World& w, const BarKey& key) {
    std::vector<std::string> ids;
    for (const auto& e : w.pinned.entries(key))
        ids.push_back(e.bundleID);
    return ids;
}

std::vector<std::string> paths(const std::vector<BarFolder>& list) {
    std::vector<std::string> out;
    for (const auto& f : list)
        out.push_back(f.path);
    return out;
}

// Looks at the stored settings themselves, because sharedList() also returns the implied list when
// nothing has been stored and so cannot tell the two apart.
bool sharedListStored(World& w) {
    return w.defaults->object(FolderListStore::key).dictionaryOrEmpty().count("shared") > 0;
}

// The answer is taken before the settle but returned after it: true means the bar accepted the
// drop, and its effects are in place by then.
bool drop(World& w, const BarDropAction& action, uint32_t display = mainDisplay) {
    const bool taken = w.actions->handleDrop(action, w.panel(display));
    w.settle();
    return taken;
}

} // namespace

TEST(IconActions, PinDropsThatPinNothingAreRefused) {
    World w;
    addAppBundle(w, "/Applications/a.app", "com.example.a");
    addAppBundle(w, "/Applications/Tavrelin.app", "com.tavrelin.app");
    w.files.addFolder("/Applications/NoInfo.app");
    // Pinned beforehand so that the first row is a repeat, and so that the list has a known
    // content which each refusal must leave alone.
    w.pinned.pin(std::string("com.example.a"), "/Applications/a.app", mainKey);
    w.start();
    struct Row {
        const char* name;
        std::string path;
    };
    const Row rows[] = {
        {"already pinned on this bar", "/Applications/a.app"},
        {"this program itself", "/Applications/Tavrelin.app"},
        {"no bundle identifier", "/Applications/NoInfo.app"},
    };
    // One world serves all rows, since a refused drop changes nothing for the next.
    for (const auto& r : rows) {
        EXPECT_FALSE(drop(w, BarDropAction::pinApps({r.path}, 0))) << r.name;
        EXPECT_EQ(pinnedIDs(w, mainKey), std::vector<std::string>{"com.example.a"}) << r.name;
    }
    // The same app on another bar is pinned there.
    EXPECT_TRUE(drop(w, BarDropAction::pinApps({"/Applications/a.app"}, 0), sideDisplay));
    // A repeat is judged per bar: the app refused on the main bar is new to the side display's
    // list.
    EXPECT_EQ(pinnedIDs(w, BarKey{sideUUID, "first"}), std::vector<std::string>{"com.example.a"});
    // A bar without a key has nowhere to keep the list.
    w.panel(mainDisplay).barKey.reset();
    // This app is new and has an identifier, so the missing key is the one reason left to refuse
    // it.
    addAppBundle(w, "/Applications/b.app", "com.example.b");
    EXPECT_FALSE(drop(w, BarDropAction::pinApps({"/Applications/b.app"}, 0)));
}

TEST(IconActions, FilesDroppedOnAnAppOpenWithIt) {
    auto sim = world();
    Platform::Sim::SimInstalledApp calc;
    calc.app = app(0, "com.example.calc", "Calc");
    // Installed but not running, so that opening a file with it has to launch it.
    sim.installed.push_back(calc);
    World w(sim);
    addAppBundle(w, "/Applications/Calc.app", "com.example.calc");
    addAppBundle(w, "/Applications/Mail.app", "com.example.mail");
    w.pinned.pin(std::string("com.example.calc"), "/Applications/Calc.app", mainKey);
    w.pinned.pin(std::string("com.example.mail"), "/Applications/Mail.app", mainKey);
    w.files.addFile("/home/u/notes.txt");
    w.start();

    EXPECT_TRUE(drop(
        w, BarDropAction::openFiles({"/home/u/notes.txt"}, w.pinnedSlot(mainDisplay, "com.example.calc"))));
    ASSERT_FALSE(w.desk->openedURLs().empty());
    // The pair holds the file and the path of the app that was asked to open it.
    EXPECT_EQ(w.desk->openedURLs().back(),
              std::make_pair(std::string("/home/u/notes.txt"), std::string("/Applications/Calc.app")));
    bool calcRuns = false;
    for (const auto& a : w.desk->world().apps)
        calcRuns |= a.bundleID == std::string("com.example.calc");
    EXPECT_TRUE(calcRuns) << "opening with an app that does not run launches it";

    // Notes runs without being pinned: its open icon takes the file too.
    EXPECT_TRUE(drop(w, BarDropAction::openFiles({"/home/u/notes.txt"}, w.openSlot(mainDisplay, notesPID))));
    EXPECT_EQ(w.desk->openedURLs().back().second, "/Applications/Notes.app");
}

TEST(IconActions, FilesDroppedOnAGroupAreRefused) {
    World w;
    addAppBundle(w, "/Applications/Calc.app", "com.example.calc");
    w.pinned.pin(std::string("com.example.calc"), "/Applications/Calc.app", mainKey);
    w.pinned.pin(std::string("com.example.mail"), "/Applications/Mail.app", mainKey);
    // After this the two pins form one item, which sits in slot 0, where the files are dropped
    // below.
    ASSERT_TRUE(w.pinned.group("com.example.mail", "com.example.calc", mainKey));
    w.files.addFile("/home/u/notes.txt");
    w.start();
    ASSERT_TRUE(w.panel(mainDisplay).model().pinned().at(0).isGroup());
    EXPECT_FALSE(drop(w, BarDropAction::openFiles({"/home/u/notes.txt"}, 0)));
    // A refused drop must also leave no trace: the file may not go to a member of the group or to
    // the default handler.
    EXPECT_TRUE(w.desk->openedURLs().empty());
}

TEST(IconActions, FilesDroppedOnTheTrashAreTrashedAndTheIconTurnsFull) {
    World w;
    w.defaults->set(Preferences::Keys::showTrash, true);
    w.files.addFile("/home/u/old.txt");
    w.files.addFile("/home/u/older.txt");
    w.start();
    // The trash starts empty, so the count after the drop equals the number of files moved.
    ASSERT_EQ(w.trash().count(), 0);
    // One of the three paths does not exist. The drop is still taken, because the other two can be
    // moved, and the missing one does not stop the file after it.
    EXPECT_TRUE(
        drop(w, BarDropAction::trash({"/home/u/old.txt", "/home/u/missing.txt", "/home/u/older.txt"})));
    EXPECT_FALSE(w.files.fileExists("/home/u/old.txt"));
    EXPECT_FALSE(w.files.fileExists("/home/u/older.txt"));
    w.advance(0.5); // the recount after 0.4 s
    EXPECT_EQ(w.trash().count(), 2);
    // Nothing that could be moved: refused.
    EXPECT_FALSE(drop(w, BarDropAction::trash({"/home/u/missing.txt"})));
}

TEST(IconActions, FoldersAreAddedToTheSharedListAndARepeatChangesNothing) {
    World w;
    w.files.addFolder("/home/u/Projects");
    w.files.addFolder("/home/u/Music");
    w.start();
    EXPECT_TRUE(drop(w, BarDropAction::addFolders({"/home/u/Projects", "/home/u/Music"})));
    // The folders are added in the order in which they were dropped.
    EXPECT_EQ(paths(w.folderStore->sharedList()),
              (std::vector<std::string>{"/home/u/Projects", "/home/u/Music"}));
    // Already listed: the list stays as it is, and the drop is still taken.
    EXPECT_TRUE(drop(w, BarDropAction::addFolders({"/home/u/Music"})));
    // Still two: Music was recognised by its path and not added a second time.
    EXPECT_EQ(w.folderStore->sharedList().size(), 2u);
    // The bars show the folders.
    EXPECT_GE(w.tailSlot(mainDisplay, BarAccessory::folder("/home/u/Music")), 0);
}

TEST(IconActions, DroppingAFolderOfTheImpliedListStoresThatListAndIsTaken) {
    World w;
    w.defaults->set(Preferences::Keys::showDownloads, true);
    // Taken from the same rules that give the implied list, so the dropped path equals the one
    // already shown.
    const std::string downloads = FolderRules::downloadsPath();
    w.files.addFolder(downloads);
    w.start();
    // Shown by default, never stored.
    ASSERT_EQ(paths(w.folderStore->sharedList()), std::vector<std::string>{downloads});
    ASSERT_FALSE(sharedListStored(w));
    // The folder is already in the list, so its content stays the same. What changes is that the
    // list is now stored and no longer merely implied.
    EXPECT_TRUE(drop(w, BarDropAction::addFolders({downloads})));
    EXPECT_TRUE(sharedListStored(w));
    EXPECT_EQ(paths(w.folderStore->sharedList()), std::vector<std::string>{downloads});
    // The same with lists per display: the display gets its own copy, and the drop is taken.
    w.defaults->set(Preferences::Keys::foldersPerDisplay, true);
    w.settle();
    EXPECT_TRUE(drop(w, BarDropAction::addFolders({downloads}), sideDisplay));
    // A display without a list of its own compares as an empty list here, so the check fails with
    // a readable difference instead of throwing.
    EXPECT_EQ(paths(w.folderStore->ownList(sideUUID).value_or(std::vector<BarFolder>{})),
              std::vector<std::string>{downloads});
}

TEST(IconActions, WithListsPerDisplayADisplayGetsTheSharedListPlusTheFolder) {
    World w;
    w.files.addFolder("/home/u/Projects");
    w.files.addFolder("/home/u/Music");
    w.start();
    // Stored while lists are still shared, so there is a shared list to copy once the setting
    // below is turned on.
    w.folderStore->set({BarFolder{"/home/u/Projects", std::nullopt}}, FolderScope::shared());
    w.defaults->set(Preferences::Keys::foldersPerDisplay, true);
    w.settle();
    EXPECT_TRUE(drop(w, BarDropAction::addFolders({"/home/u/Music"}), sideDisplay));
    // The display's own list begins as a copy of the shared one, so Projects comes first and the
    // dropped Music after it.
    EXPECT_EQ(paths(w.folderStore->ownList(sideUUID).value_or(std::vector<BarFolder>{})),
              (std::vector<std::string>{"/home/u/Projects", "/home/u/Music"}));
    EXPECT_EQ(paths(w.folderStore->sharedList()), std::vector<std::string>{"/home/u/Projects"});
    // The main display took no drop, so it has no list of its own, and the shared list above is
    // unchanged too.
    EXPECT_FALSE(w.folderStore->ownList(mainUUID));
}

} // namespace IconActionsDropsTestFile
