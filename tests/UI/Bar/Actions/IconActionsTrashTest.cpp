/*
 * Chooses from the Trash icon's menu and checks the alerts, the simulated files and the recount
 * that follow. A test puts files in the Trash, has them counted, scripts the alert's answer and
 * then makes its choice. The count the bar holds may be out of date by then, and some tests change
 * the files after the last look on purpose. Alerts are recorded in order, the question before any
 * report of failure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UI/Bar/Actions/IconActionsWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace IconActionsTrashTestFile {

using namespace IconActionsWorld;

namespace {

/// The Trash's menu, chosen from as a person would.
struct TrashMenuWorld : World {
    /// The main display's bar with the Trash shown, counted once.
    TrashMenuWorld() {
        // start() is not called, so no content builder redraws the bar and the Trash set by show()
        // stays its one item. The look comes last and gives the count the tests begin with, 0 for
        // an empty folder.
        defaults->set(Preferences::Keys::showTrash, true);
        show(mainDisplay, {}, {}, {BarAccessory::trash()});
        lookAtTrash();
        settle();
    }
    /// The Trash's place on the main display's bar.
    int slot() { return tailSlot(mainDisplay, BarAccessory::trash()); }
    /// Opens the Trash menu, choosing `title`, and runs what the choice starts.
    void choose(const std::string& title) {
        // Any alert appears while the time advances below, so its answer has to be scripted before
        // choose() is called.
        menus.chooseNext(title);
        actions->showIconMenu(panel(mainDisplay), slot(), Point{});
        advance(2.0); // the emptying, the recount at once and the one 1.5 s later
    }
    // Searches the top level of the menu opened last. The result points into the presenter's
    // record, so ask again after another opening.
    const Platform::MenuItemSpec* item(const std::string& title) {
        if (menus.shown().empty()) return nullptr;
        for (const auto& i : menus.shown().back().menu.items)
            if (i.title == title) return &i;
        return nullptr;
    }
};

} // namespace

TEST(IconActions, EmptyTrashIsShownDisabledWhileTheTrashIsEmpty) {
    TrashMenuWorld w;
    // The menu must be opened to be read, and choosing this row shows too that an empty Trash can
    // still be opened.
    w.choose("Open Trash");
    ASSERT_NE(w.item("Empty Trash…"), nullptr);
    EXPECT_FALSE(w.item("Empty Trash…")->enabled);
    ASSERT_EQ(w.desk->openedURLs().size(), 1u);
    EXPECT_EQ(w.desk->openedURLs()[0].first, trash);
}

TEST(IconActions, OpenTrashShowsTheFileManagersOwnTrashWhereItHasOne) {
    struct Row {
        const char* name;
        std::string trashURL;
        bool managerStarts;
        std::vector<std::pair<std::string, std::string>> opened; // "" for the manager's app
    };
    const Row rows[] = {
        {"no Trash of its own: the folder", "", true, {{trash, ""}}},
        {"its own Trash, with the file manager", "trash:///", true, {{"trash:///", "manager"}}},
        {"a file manager that does not start: the folder after all",
         "trash:///",
         false,
         {{"trash:///", "manager"}, {trash, ""}}},
    };
    for (const auto& r : rows) {
        TrashMenuWorld w;
        std::optional<std::string> running;
        // Borrows the bundle path of an app the simulated desktop knows, since the file manager in
        // these rows has to be one that can start.
        for (const auto& a : w.desk->world().apps)
            if (a.bundlePath) running = a.bundlePath;
        ASSERT_TRUE(running);
        const std::string manager = r.managerStarts ? *running : "/Applications/Gone.app";
        auto table = Platform::SystemLocations::current();
        // Installed after the World was made, because its constructor installs a table of its own.
        // Its destructor clears the table, so no row affects the next.
        table.trashURL = r.trashURL;
        table.fileManagerApp = manager;
        Platform::SystemLocations::install(table);
        w.choose("Open Trash");
        auto want = r.opened;
        for (auto& [url, app] : want)
            if (app == "manager") app = manager;
        // Failed tries are recorded as well: in the last row the manager is asked first, and the
        // plain folder follows as the second entry.
        EXPECT_EQ(w.desk->openedURLs(), want) << r.name;
        EXPECT_TRUE(w.alerts.shown().empty()) << r.name;
    }
}

TEST(IconActions, EmptyingAsksFirstAndCancelKeepsEverything) {
    TrashMenuWorld w;
    w.files.addFile(trash + "/old.txt");
    w.lookAtTrash();
    w.settle();
    // One item calls for the singular wording below; the second half of the test has two and gets
    // the plural with its number.
    ASSERT_EQ(w.trash().count(), 1);

    w.alerts.answerNext("Cancel");
    w.choose("Empty Trash…");
    ASSERT_EQ(w.alerts.shown().size(), 1u);
    const auto& ask = w.alerts.shown()[0];
    EXPECT_EQ(ask.message, "Are you sure you want to permanently erase the item in the Trash?");
    EXPECT_EQ(ask.informativeText, "You can't undo this action.");
    EXPECT_EQ(ask.buttons, (std::vector<std::string>{"Empty Trash", "Cancel"}));
    EXPECT_EQ(ask.destructiveButton, 0);
    // An index into the buttons: 0 erases and 1 cancels, so a hasty Return keeps the files.
    EXPECT_EQ(ask.returnKeyButton, 1) << "Return chooses Cancel";
    EXPECT_TRUE(w.files.fileExists(trash + "/old.txt"));
    EXPECT_EQ(w.desk->trashEmptier().emptyCount(), 0);

    // No look follows this file, yet the question must say 2 items. The number therefore has to
    // come from a fresh count, not from the one last shown.
    w.files.addFile(trash + "/older.txt");
    w.alerts.answerNext("Empty Trash");
    w.choose("Empty Trash…");
    EXPECT_EQ(w.alerts.shown().back().message,
              "Are you sure you want to permanently erase the 2 items in the Trash?");
    EXPECT_FALSE(w.files.fileExists(trash + "/old.txt"));
    EXPECT_FALSE(w.files.fileExists(trash + "/older.txt"));
    EXPECT_EQ(w.trash().count(), 0) << "the icon turns empty with the recount";
    EXPECT_EQ(w.alerts.shown().size(), 2u) << "a complete emptying says nothing more";
}

TEST(IconActions, TrashEmptiedElsewhereAsksNothing) {
    TrashMenuWorld w;
    w.files.addFile(trash + "/old.txt");
    w.lookAtTrash();
    w.settle();
    // Removed behind the bar's back: the last count is still 1, but by the time of the choice
    // nothing is left to ask about or erase.
    w.files.remove(trash + "/old.txt");
    w.choose("Empty Trash…");
    EXPECT_TRUE(w.alerts.shown().empty());
    EXPECT_EQ(w.desk->trashEmptier().emptyCount(), 0);
}

TEST(IconActions, ItemsThatCouldNotBeRemovedAreReported) {
    TrashMenuWorld w;
    w.files.addFile(trash + "/stuck.txt");
    w.files.addFile(trash + "/gone.txt");
    // The locked file stays while the other goes, so the emptying succeeds in part and one item
    // remains to be counted.
    w.files.setLocked(trash + "/stuck.txt", true);
    w.lookAtTrash();
    w.settle();
    w.alerts.answerNext("Empty Trash");
    w.choose("Empty Trash…");
    ASSERT_EQ(w.alerts.shown().size(), 2u);
    EXPECT_EQ(w.alerts.shown()[1].message, "The Trash could not be emptied: 1 item could not be removed.");
    EXPECT_EQ(w.alerts.shown()[1].informativeText, "Not removed: stuck.txt.");
    EXPECT_FALSE(w.files.fileExists(trash + "/gone.txt"));
    EXPECT_EQ(w.trash().count(), 1);
}

TEST(IconActions, UnreadableTrashKeepsEmptyTrashUsableAndSaysWhatFailed) {
    TrashMenuWorld w;
    w.files.addFile(trash + "/old.txt");
    w.files.setAccessDenied(trash, true);
    w.lookAtTrash();
    w.settle();
    // An unreadable folder has no count, which differs from 0: with 0 the row would be disabled,
    // without a count it stays usable.
    ASSERT_EQ(w.trash().count(), std::nullopt);
    w.alerts.answerNext("Empty Trash");
    w.choose("Empty Trash…");
    ASSERT_NE(w.item("Empty Trash…"), nullptr);
    EXPECT_TRUE(w.item("Empty Trash…")->enabled);
    ASSERT_EQ(w.alerts.shown().size(), 2u);
    // With the count unknown, the question names no number. The failure shows after the answer, in
    // the second alert.
    EXPECT_EQ(w.alerts.shown()[0].message,
              "Are you sure you want to permanently erase the items in the Trash?");
    EXPECT_EQ(w.alerts.shown()[1].message, "The Trash could not be emptied.");
    EXPECT_EQ(w.alerts.shown()[1].informativeText, "Tavrelin can't read the Trash folder " + trash + ".");
}

} // namespace IconActionsTrashTestFile
