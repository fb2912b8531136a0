/*
 * Checks the rows behind the bar's Shortcuts item: which stored entries become rows, what a picked
 * row runs, and what the add menu offers. The first test calls the row builder directly on a
 * simulated file system. The others start a simulated world, store entries, let it settle and then
 * pick rows by position. Rows keep the order of the stored entries and "Add Shortcut…" comes last
 * where it is offered, so with two entries it is row 2. The last test puts Qt's own menus in place
 * of the simulated ones and works the bar by pointer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "Engine/Icons/SmallIconCache.h"
#include "Platform/Doubles/VirtualClock.h"
#include "Platform/Qt/QtMenus.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Actions/IconActionsWorld.h"
#include "UI/Bar/Panel/ShortcutNotice.h"
#include "UI/Bar/PopUps/ItemListPanel.h"
#include "UI/Bar/PopUps/PopUpWindow.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ShortcutRowsTestFile {

using namespace IconActionsWorld;

namespace {

// The same identifier goes into the tool's list and into the stored entry, so a run by identifier
// can be told from a run by title.
const std::string backupID = "5C8E3B9A-1F2D-4E6A-9B7C-0D1E2F3A4B5C";

std::vector<std::string> rowTitles(const FolderLists::ShortcutRows& rows) {
    std::vector<std::string> out;
    for (const auto& item : rows.items)
        out.push_back(item.title);
    return out;
}

// The tool's answers, the preference and the menu host are all set before start(), so the world
// comes up with them in place. With `tool` false the shortcuts tool is absent. A given `menuHost`
// is kept as a plain pointer, so it has to outlive the world.
struct ShortcutsWorld : World {
    explicit ShortcutsWorld(std::vector<Platform::Sim::SimShortcuts::Shortcut> list = {}, bool tool = true,
                            Platform::MenuPresenter* menuHost = nullptr) {
        if (menuHost) panelMenus = menuHost;
        Platform::Sim::SimShortcuts s;
        s.present = tool;
        s.list = std::move(list);
        desk->toolRunner().setShortcuts(s);
        defaults->set(Preferences::Keys::showShortcuts, true);
        start();
    }
    int slot() { return tailSlot(mainDisplay, BarAccessory::shortcuts()); }
    // Reads what the list would hold without opening it. No content gives an empty vector, which
    // fails a comparison with expected titles instead of crashing.
    std::vector<std::string> listTitles() {
        std::vector<std::string> out;
        if (auto c = folders->listContent(BarListKind::shortcuts(), panel(mainDisplay)))
            for (const auto& item : c->items)
                out.push_back(item.title);
        return out;
    }
    // Opens the list before reporting the pick, as a click would, then settles so that the run and
    // its outcome are in when the caller checks. Rows count from 0 and include the add row.
    void pick(int row) {
        panel(mainDisplay).showList(BarListKind::shortcuts());
        folders->listPicked(BarListKind::shortcuts(), row, panel(mainDisplay));
        settle();
    }
};

} // namespace

TEST(ShortcutRows, OnlyUsableEntriesGetARowThenAddShortcut) {
    Platform::VirtualClock clock;
    Platform::SimFileSystem fs(clock);
    // This table is shared by the whole test program, so the last line of the test takes it back.
    Platform::SystemLocations::install(
        Platform::SystemLocations::forHome("/home/u", "", "/Applications/Tavrelin.app"));
    fs.addFolder("/Applications/Calc.app");
    SmallIconCache icons([](const std::string&) { return Platform::ImageRef(); });
    // Two of the six can never get a row here: Deleted.app has no folder and "bogus" is no known
    // builtin. The launcher's row depends on the apps present.
    const std::vector<ShortcutEntry> entries{
        ShortcutEntry::builtin("launchpad"),        ShortcutEntry::app("/Applications/Deleted.app"),
        ShortcutEntry::appleShortcut("Backup"),     ShortcutEntry::app("/Applications/Calc.app"),
        ShortcutEntry::builtin("tavrelinSettings"), ShortcutEntry::builtin("bogus"),
    };
    struct Row {
        const char* name;
        std::vector<std::string> apps;
        std::vector<std::string> want;
    };
    // The cases share one file system and build on each other: folders added for one are still
    // there for the next. The order matters, because "Apps" is expected while Launchpad.app is
    // absent, and once both exist Launchpad wins.
    const Row rows[] = {
        {"no launcher app", {}, {"Backup", "Calc", "Tavrelin Settings", "Add Shortcut…"}},
        {"the renamed launcher",
         {"/System/Applications/Apps.app"},
         {"Apps", "Backup", "Calc", "Tavrelin Settings", "Add Shortcut…"}},
        {"the launcher",
         {"/System/Applications/Apps.app", "/System/Applications/Launchpad.app"},
         {"Launchpad", "Backup", "Calc", "Tavrelin Settings", "Add Shortcut…"}},
    };
    for (const auto& r : rows) {
        for (const auto& a : r.apps)
            fs.addFolder(a);
        const auto result = FolderLists::makeShortcutRows(entries, fs, icons);
        EXPECT_EQ(rowTitles(result), r.want) << r.name;
        // The entries handed back are those that got a row, and the extra item is "Add Shortcut…".
        // With no launcher that is 3 entries and 4 items.
        EXPECT_EQ(result.items.size(), result.entries.size() + 1) << r.name;
        for (const auto& item : result.items)
            EXPECT_FALSE(item.showsDot || item.canDrag) << r.name;
    }
    Platform::SystemLocations::install(std::nullopt);
}

TEST(ShortcutRows, PickingAShortcutRunsItByIdentifierAndAFailureIsShown) {
    // "Broken" has no identifier and is set up to fail when run.
    ShortcutsWorld w({{"Backup", std::string(backupID), false}, {"Broken", std::nullopt, true}});
    w.shortcutStore->set({ShortcutEntry::appleShortcut("Backup", std::string(backupID)),
                          ShortcutEntry::appleShortcut("Broken")});
    w.settle();
    EXPECT_EQ(w.listTitles(), (std::vector<std::string>{"Backup", "Broken", "Add Shortcut…"}));
    w.pick(0);
    const auto runs = w.desk->toolRunner().runs();
    ASSERT_FALSE(runs.empty());
    // The whole argument list is compared: the identifier is passed, not the title, and "--" ends
    // the options so that what follows is not taken for one. Looking at the last run leaves
    // earlier uses of the tool out of it.
    EXPECT_EQ(runs.back(), (std::vector<std::string>{"/usr/bin/shortcuts", "run", "--", backupID}));
    // There may be no notice object at all before the first failure, hence the null check.
    EXPECT_FALSE(w.folders->notice() && w.folders->notice()->isShown());
    w.pick(1);
    ASSERT_TRUE(w.folders->notice());
    EXPECT_TRUE(w.folders->notice()->isShown());
    EXPECT_EQ(w.folders->notice()->text(), "That shortcut could not be run.");
}

TEST(ShortcutRows, AddMenuLoadsThenOffersTheShortcutsNotInTheList) {
    ShortcutsWorld w({{"Backup", std::string(backupID), false}, {"Tidy", std::nullopt, false}});
    FolderListsProbe::forgetShortcutChoices(*w.folders); // as right after start-up
    // Holding background work keeps the tool's list from arriving, so the first menu has to say it
    // is loading.
    w.loop.holdBackground(true);
    w.shortcutStore->set({ShortcutEntry::appleShortcut("Tidy")});
    w.settle();
    const int addRow = static_cast<int>(w.listTitles().size()) - 1;
    // The answer is queued before the pick, because the simulated menu takes it at the moment it
    // opens.
    w.menus.dismissNext();
    w.pick(addRow);
    EXPECT_EQ(Platform::Sim::visibleMenuTitles(w.menus.shown().back().menu),
              (std::vector<std::string>{"Loading…", "-", "Open Shortcuts App"}));
    EXPECT_TRUE(w.panel(mainDisplay).keepListOpen);
    // Lets the held listing finish, and settling then brings its result to the main loop, so the
    // next menu has real choices.
    w.loop.holdBackground(false);
    w.loop.runBackground();
    w.settle();

    // Tidy is already stored, so Backup alone is left to offer. The new entry goes after Tidy and
    // carries the identifier the tool gave.
    w.menus.chooseNext("Backup");
    w.pick(addRow);
    EXPECT_EQ(Platform::Sim::visibleMenuTitles(w.menus.shown().back().menu),
              (std::vector<std::string>{"Backup", "-", "Open Shortcuts App"}));
    const auto entries = w.shortcutStore->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], ShortcutEntry::appleShortcut("Backup", std::string(backupID)));
    EXPECT_EQ(w.listTitles(), (std::vector<std::string>{"Tidy", "Backup", "Add Shortcut…"}));

    w.menus.dismissNext();
    // The add row has moved from 1 to 2 now that Backup is stored. Both known shortcuts are in the
    // list, which leaves none to offer.
    w.pick(2);
    w.settle();
    EXPECT_EQ(Platform::Sim::visibleMenuTitles(w.menus.shown().back().menu),
              (std::vector<std::string>{"No shortcuts found", "-", "Open Shortcuts App"}));
}

TEST(ShortcutRows, AddShortcutAndItsMenuAreOfferedOnlyWhereTheTableNamesAShortcutsApp) {
    struct Row {
        const char* name;
        std::string shortcutsApp;
        std::vector<std::string> titles;
        /// The menu a pick of the row after the entries shows; none when it shows none.
        std::optional<std::vector<std::string>> menu;
    };
    const Row rows[] = {
        {"named",
         "/System/Applications/Shortcuts.app",
         {"Tavrelin Settings", "Add Shortcut…"},
         std::vector<std::string>{"Backup", "-", "Open Shortcuts App"}},
        {"none, as on X11", "", {"Tavrelin Settings"}, std::nullopt},
    };
    for (const auto& r : rows) {
        ShortcutsWorld w({{"Backup", std::nullopt, false}});
        // Starts from the table in force and changes one field, so the other paths stay. It is
        // installed before the entries are stored, so the list is built from the new value.
        auto table = Platform::SystemLocations::current();
        table.shortcutsApp = r.shortcutsApp;
        Platform::SystemLocations::install(table);
        w.shortcutStore->set({ShortcutEntry::builtin("tavrelinSettings")});
        w.settle();
        EXPECT_EQ(w.listTitles(), r.titles) << r.name;
        const size_t shown = w.menus.shown().size();
        w.menus.dismissNext();
        // Row 1 follows the single entry. Without a shortcuts app there is no such row, and the
        // pick must open no menu.
        w.pick(1);
        if (r.menu) {
            ASSERT_EQ(w.menus.shown().size(), shown + 1) << r.name;
            EXPECT_EQ(Platform::Sim::visibleMenuTitles(w.menus.shown().back().menu), *r.menu) << r.name;
        } else {
            EXPECT_EQ(w.menus.shown().size(), shown) << r.name;
        }
    }
}

TEST(ShortcutRows, WithoutAShortcutsToolNothingCanBeAddedAndARunSaysItFailed) {
    ShortcutsWorld w({}, false);
    w.shortcutStore->set({ShortcutEntry::appleShortcut("Backup")});
    w.settle();
    w.menus.dismissNext();
    // The stored entry keeps row 0 even with no tool to run it, so the add row is 1.
    w.pick(1);
    EXPECT_EQ(Platform::Sim::visibleMenuTitles(w.menus.shown().back().menu),
              (std::vector<std::string>{"No shortcuts found", "-", "Open Shortcuts App"}));
    w.pick(0);
    ASSERT_TRUE(w.folders->notice());
    EXPECT_EQ(w.folders->notice()->text(), "That shortcut could not be run.");
}

TEST(ShortcutRows, SettingsEntryOpensTheSettingsAndAnAppEntryOpensTheApp) {
    ShortcutsWorld w;
    int settingsOpened = 0;
    w.folders->setOnOpenTavrelinSettings([&] { ++settingsOpened; });
    w.shortcutStore->set(
        {ShortcutEntry::builtin("tavrelinSettings"), ShortcutEntry::app("/Applications/Mail.app")});
    w.settle();
    EXPECT_EQ(w.listTitles(), (std::vector<std::string>{"Tavrelin Settings", "Mail", "Add Shortcut…"}));
    w.pick(0);
    EXPECT_EQ(settingsOpened, 1);
    w.pick(1);
    EXPECT_EQ(w.desk->world().frontmost, mailPID);
}

TEST(DockPanel, TheShortcutsListStaysWhileItsAddMenuRunsItsOwnLoop) {
    // The real menu host: its menu grabs the pointer and runs a loop of its own, in which the
    // bars' timers go on firing.
    Platform::QtMenuPresenter realMenus;
    // The presenter is declared first and so is destroyed after the world that points to it. The
    // tool knows Backup while the list holds Tidy, so the menu has something to offer.
    ShortcutsWorld w({{"Backup", std::nullopt, false}}, true, &realMenus);
    w.shortcutStore->set({ShortcutEntry::appleShortcut("Tidy")});
    w.settle();
    // The bar on screen at the size of what it shows.
    const BarModel& shown = w.panel(mainDisplay).model();
    DockPanel& bar = w.show(mainDisplay, shown.pinned(), shown.apps(), shown.accessories());
    const int slot = w.slot();
    ASSERT_GE(slot, 0);
    // Hover the Shortcuts item until its list opens, then go onto "Add Shortcut…".
    w.desk->movePointer(bar.slotCenterOnScreen(slot));
    w.advance(0.3);
    ASSERT_EQ(bar.shownList(), BarListKind::shortcuts());
    ItemListPanel& list = bar.listPanel();
    ASSERT_EQ(list.rows().size(), 2u);
    QWidget* addRow = list.rows()[1];
    // The simulated pointer moves in screen coordinates, so the row's centre is converted from the
    // widget's own.
    const Point onAdd = PopUpWindow::toScreen(list.window(), addRow, QPointF(addRow->rect().center()));
    w.desk->movePointer(onAdd);
    w.settle();

    bool menuSeen = false;
    std::optional<BarListKind> shownDuringMenu;
    // Once the menu is up, inside its loop: time passes while the person reads it, then Escape.
    // The timer goes with the test, so it can never outlive the world it looks at.
    QTimer whileMenuIsUp;
    // An interval of 0 fires on each pass of the event loop, including the loop the menu runs.
    whileMenuIsUp.setInterval(0);
    QObject::connect(&whileMenuIsUp, &QTimer::timeout, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        if (!menu) return;
        // Stopped before time is advanced, so the handler does not run a second time inside
        // itself. Passes that find no menu return earlier and leave the timer going.
        whileMenuIsUp.stop();
        menuSeen = true;
        w.advance(1.0);
        shownDuringMenu = bar.shownList();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &escape);
    });
    whileMenuIsUp.start();
    // The click does not return until the menu's loop has ended, which takes the Escape sent by
    // the timer. That is why the timer is started first and the results can be read straight
    // after.
    w.desk->pressButton();
    w.desk->releaseButton();
    ASSERT_TRUE(menuSeen);
    EXPECT_EQ(shownDuringMenu, BarListKind::shortcuts()) << "the list stayed while the menu was up";
    // Back from the menu over the list: it stays.
    w.advance(1.0);
    EXPECT_EQ(bar.shownList(), BarListKind::shortcuts()) << "the list stayed after Escape";
    // And it closes as any list does once the pointer leaves it.
    w.desk->movePointer({700, 600});
    w.advance(0.5);
    EXPECT_FALSE(bar.shownList());
}

} // namespace ShortcutRowsTestFile
