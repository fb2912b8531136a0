/*
 * Drives the bar pane of the Settings window through its widgets and checks the outcome in the
 * model, in the stores behind it and in the widgets again. A test builds a World, then a Window on
 * it, shows the pane and finds controls by object name. The World holds the state that both sides
 * share, so a test prepares it before the window is built or alters it while the pane is up.
 * Pending work is run by hand through the world's loop, and opening the defaults again tells
 * stored lists from lists merely held in memory.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "Engine/Icons/IconImage.h"
#include "Platform/SystemLocations.h"
#include "SettingsPaneWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarPaneTestFile {

using namespace SettingsWorld;

namespace {

// One bar on each of two displays. The tests change sideBar and use mainBar to show that the other
// bar is left alone.
const BarKey mainBar{mainUUID, "first"};
const BarKey sideBar{sideUUID, "first"};

// Reads the store and not the pane's rows, so the IDs come in stored order and grouped apps are
// listed singly, without the group's header.
std::vector<std::string> pinnedIDs(World& world, const BarKey& key) {
    std::vector<std::string> ids;
    for (const auto& a : world.pinned->entries(key))
        ids.push_back(a.bundleID);
    return ids;
}

// Plays a drop from a file manager with two synthetic events that share one set of local file
// URLs. sendEvent delivers before it returns, so the data can live on the stack. A failed ASSERT
// leaves only this helper: the test is marked as failed, but the caller goes on.
void dropApps(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& p : paths)
        urls.push_back(QUrl::fromLocalFile(p));
    data.setUrls(urls);
    // In a real drag Qt offers the drop only to a widget that accepted the enter event, so
    // acceptance is checked before the drop is sent.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Finds an entry by its exact text and gives null when there is none, which also lets a test check
// that an entry is gone. The button must already have a menu. Callers look again after each change
// and keep no action.
QAction* menuItem(QPushButton* button, const QString& text) {
    for (QAction* a : button->menu()->actions())
        if (a->text() == text) return a;
    return nullptr;
}

} // namespace

// Takes one list through each way of changing it: the panel gives Notes and Mail, the drop appends
// Maps, the group moves below Maps, Notes is removed, and the two that are left survive a
// reopening.
TEST(BarPane, ThePinnedEditorChoosesABarAddsMovesAndRemovesAndNothingIsLost) {
    World world;
    Window window(world);
    auto& view = window.show(SettingsPane::bar);
    auto* bars = window.find<QComboBox>("selectedBar");
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->currentText(), "Desktop 1 on Built-in");
    // Index 1 is the side display's bar. It is chosen before anything is added, because the panel
    // and the drop both add to the selected bar.
    bars->setCurrentIndex(1);
    EXPECT_EQ(world.model->selectedBarKey(), sideBar);

    // By the panel, then by a drop from the file manager.
    world.picker.answers.push_back(
        std::vector<std::string>{"/Applications/Notes.app", "/Applications/Mail.app"});
    // The panel's answer is queued before this click, since the click is what asks for it.
    window.click("addPinnedApp");
    dropApps(&view, {"/Applications/Maps.app"});
    world.loop.runPending();
    EXPECT_EQ(pinnedIDs(world, sideBar),
              (std::vector<std::string>{"com.example.notes", "com.example.mail", "com.example.maps"}));
    EXPECT_TRUE(pinnedIDs(world, mainBar).empty()) << "only the chosen bar changes";

    // Mail and Notes form a group (on the bar, by a drag); the editor shows it and moves it as one.
    ASSERT_TRUE(world.pinned->group("com.example.mail", "com.example.notes", sideBar));
    // The header's ID is made when the group is formed, so the test finds it by the row's flag and
    // builds the row's object name from it.
    std::string header;
    for (const auto& r : world.model->pinnedRows())
        if (r.isGroupHeader) header = r.bundleID;
    ASSERT_FALSE(header.empty());
    EXPECT_FALSE(window.find<QWidget>(QString::fromStdString("pinned:com.example.mail"))
                     ->findChild<QAbstractButton*>("moveUp"))
        << "a member cannot move on its own";
    // One step moves the whole group past its neighbour: Notes, Mail, Maps becomes Maps, Notes,
    // Mail, with the members' order kept.
    window.clickIn(QString::fromStdString("pinned:" + header), "moveDown");
    EXPECT_EQ(pinnedIDs(world, sideBar),
              (std::vector<std::string>{"com.example.maps", "com.example.notes", "com.example.mail"}));
    window.clickIn("pinned:com.example.notes", "remove");
    EXPECT_EQ(pinnedIDs(world, sideBar), (std::vector<std::string>{"com.example.maps", "com.example.mail"}));

    // Relaunched: the defaults file is read anew.
    world.openDefaults();
    EXPECT_EQ(pinnedIDs(world, sideBar), (std::vector<std::string>{"com.example.maps", "com.example.mail"}));
}

// With no bars there is no list to add to: the picker's line is hidden, while the add button stays
// in place but disabled. The choices are emptied before the window is built, so the pane never
// sees a bar.
TEST(BarPane, APinnedEditorWithoutBarsOffersNoPickerAndNoAdding) {
    World world;
    world.bars->choices = {};
    Window window(world);
    window.show(SettingsPane::bar);
    EXPECT_FALSE(window.find("barPickerLine")->isVisibleTo(window.controller.hosting()));
    EXPECT_FALSE(window.find<QPushButton>("addPinnedApp")->isEnabled());
}

// The counts tell the lists apart. The shared list grows from one to two with Desktop; after
// Documents is removed for the side display, its own list has one folder and the shared list still
// has two.
TEST(BarPane, TheFolderEditorEditsTheSharedListOrOneDisplaysOwn) {
    World world;
    world.folders->set({{"/home/u/Documents", std::nullopt}}, FolderScope::shared());
    Window window(world);
    window.show(SettingsPane::bar);
    auto* host = window.controller.hosting();
    EXPECT_FALSE(window.find("foldersForRow")->isVisibleTo(host));
    // The quick folder buttons share one object name, so the title tells them apart. The result is
    // null when no button has the title, and a button that is hidden is still found.
    auto quick = [&](const QString& title) -> QPushButton* {
        for (auto* b : host->findChildren<QPushButton*>("quickFolder"))
            if (b->text() == title) return b;
        return nullptr;
    };
    EXPECT_FALSE(quick("Documents")->isVisibleTo(host)) << "already in the list";
    quick("Desktop")->click();
    EXPECT_EQ(world.folders->sharedList().size(), 2u);

    // Per display: the side display starts from the shared list and keeps its own.
    window.find<QCheckBox>("sameFolders")->click();
    ASSERT_TRUE(world.model->foldersPerDisplay());
    EXPECT_TRUE(window.find("foldersForRow")->isVisibleTo(host));
    window.find<QComboBox>("folderDisplay")->setCurrentIndex(1);
    EXPECT_EQ(world.model->folderDisplayUUID(), sideUUID);
    window.clickIn("folder:/home/u/Documents", "remove");
    // The own list is optional, and this check guards the dereference on the next line. The main
    // display was not edited, so it must still have none.
    ASSERT_TRUE(world.folders->ownList(sideUUID));
    EXPECT_EQ(world.folders->ownList(sideUUID)->size(), 1u);
    EXPECT_EQ(world.folders->sharedList().size(), 2u) << "the shared list is unchanged";
    EXPECT_FALSE(world.folders->ownList(mainUUID));
    EXPECT_TRUE(quick("Documents")->isVisibleTo(host)) << "back once removed";

    world.openDefaults();
    EXPECT_EQ(world.folders->ownList(sideUUID)->size(), 1u);
    EXPECT_EQ(world.folders->sharedList().size(), 2u);
}

TEST(BarPane, TheShortcutsEditorAddsRestoresAndReorders) {
    World world;
    Platform::Sim::SimShortcuts s;
    s.present = true;
    s.list = {{"Morning", std::string("11111111-2222-3333-4444-555555555555")}, {"Plain", std::nullopt}};
    world.desk->toolRunner().setShortcuts(s);
    // Stores an empty list on purpose. A list that was not set would start with the built-in
    // entries, and the count of two below needs a start from zero.
    world.shortcuts->set({});
    Window window(world);
    window.show(SettingsPane::bar);
    world.loop.runPending();
    auto* addShortcut = window.find<QPushButton>("addShortcut");
    ASSERT_TRUE(menuItem(addShortcut, "Plain"));
    menuItem(addShortcut, "Plain")->trigger();
    EXPECT_FALSE(menuItem(addShortcut, "Plain")) << "offered once it is in the list";
    menuItem(window.find<QPushButton>("addBuiltin"), "Screenshot")->trigger();
    ASSERT_EQ(world.model->shortcutRows().size(), 2u);
    // Screenshot was added after Plain, so one step up puts it at index 0.
    window.clickIn("builtin:screenshot", "moveUp");
    EXPECT_EQ(world.model->shortcutRows()[0].key, "builtin:screenshot");

    // Restoring replaces the list and does not merge into it: Plain and Screenshot give way to the
    // five built-ins, where a merge would have left six entries.
    window.click("restoreShortcuts");
    EXPECT_EQ(world.model->shortcutRows().size(), 5u);
    auto* builtins = window.find<QPushButton>("addBuiltin");
    // With all the built-ins listed, the menu is not left empty but holds a single entry that says
    // so.
    ASSERT_EQ(builtins->menu()->actions().size(), 1);
    EXPECT_EQ(builtins->menu()->actions()[0]->text(), "All built-in entries are in the list");
}

// Runs the same steps with a full places table and with one whose system apps are blank. Only the
// entry for the app's own settings depends on none of those places, so it alone remains in the
// second case.
TEST(BarPane, ANewShortcutsListHoldsOnlyTheBuiltInsThisDesktopsTableNames) {
    const std::vector<std::string> all{"builtin:missionControl", "builtin:launchpad", "builtin:screenshot",
                                       "builtin:systemSettings", "builtin:tavrelinSettings"};
    struct Row {
        const char* name;
        bool systemApps; // the table names the system apps (the X11 desktop's names none)
        std::vector<std::string> keys;
    };
    const Row rows[] = {
        {"as first written", true, all},
        {"on X11", false, {"builtin:tavrelinSettings"}},
    };
    for (const auto& r : rows) {
        World world;
        if (!r.systemApps) {
            // Changes a copy of the table in force and installs it before the window is built, so
            // that the first list is already made from it. An empty path means that the table
            // names no such app.
            auto table = Platform::SystemLocations::current();
            table.missionControlApp = table.launchpadApp = table.appsApp = table.screenshotApp =
                table.systemSettingsApp = table.shortcutsApp = "";
            Platform::SystemLocations::install(table);
        }
        Window window(world);
        auto& view = window.show(SettingsPane::bar);
        world.loop.runPending();
        auto keys = [&] {
            std::vector<std::string> out;
            for (const auto& row : world.model->shortcutRows())
                out.push_back(row.key);
            return out;
        };
        EXPECT_EQ(keys(), r.keys) << r.name;
        for (auto* label : view.findChildren<QLabel*>())
            EXPECT_NE(label->text(), "Not found") << r.name;
        // A stored list is kept as it is; Restore Defaults brings back this desktop's list.
        world.shortcuts->set({ShortcutEntry::builtin("missionControl")});
        // This holds for the X11 row too: its table has no Mission Control, yet an entry that was
        // stored explicitly is not filtered out.
        EXPECT_EQ(keys(), std::vector<std::string>{"builtin:missionControl"}) << r.name;
        window.click("restoreShortcuts");
        EXPECT_EQ(keys(), r.keys) << r.name;
    }
}

TEST(BarPane, AddShortcutCarriesTheShortcutsAppsIconInMediumWeight) {
    World world;
    const std::string app = Platform::SystemLocations::current().shortcutsApp;
    ASSERT_FALSE(app.empty());
    // The app is installed at the very path the table names, before the window is built, so that
    // the button can find its icon.
    world.installApp("com.example.shortcuts", app, "Shortcuts");
    Window window(world);
    window.show(SettingsPane::bar);
    world.loop.runPending();
    auto* addShortcut = window.find<QPushButton>("addShortcut");
    ASSERT_TRUE(addShortcut);
    EXPECT_EQ(addShortcut->font().weight(), QFont::Medium);
    EXPECT_EQ(addShortcut->iconSize(), QSize(18, 18));
    ASSERT_FALSE(addShortcut->icon().isNull());
    // The app's own picture, at 18 points and twice the pixels.
    const QImage shown = addShortcut->icon()
                             .pixmap(QSize(18, 18), 2.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The reference comes from the model for the same path and size. At a ratio of 2, 18 points
    // make 36 pixels a side, which is the size expected of the button's picture.
    const auto want = world.model->fileIcon(app, 18);
    ASSERT_TRUE(want);
    EXPECT_EQ(shown.size(), QSize(36, 36));
    // Both pictures are brought to one pixel format before colours are compared. The samples are
    // the middle of the 36 by 36 picture and a point in its lower left quarter.
    const QImage wanted = IconImage::view(*want).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown.pixel(18, 18), wanted.pixel(18, 18));
    EXPECT_EQ(shown.pixel(9, 27), wanted.pixel(9, 27));
}

TEST(BarPane, WithoutAShortcutsAppAddShortcutHasNoIcon) {
    // Named by the table but not installed: no empty room before the title either.
    World world;
    Window window(world);
    window.show(SettingsPane::bar);
    auto* addShortcut = window.find<QPushButton>("addShortcut");
    ASSERT_TRUE(addShortcut);
    EXPECT_TRUE(addShortcut->icon().isNull());
    EXPECT_EQ(addShortcut->font().weight(), QFont::Medium);
}

// Differs from an app that is named but not installed: there the button stays without an icon,
// here it is not built at all and the lookup gives null. The other two ways to add remain.
TEST(BarPane, WhereTheTableNamesNoShortcutsAppOnlyAppsAndBuiltInsCanBeAdded) {
    World world;
    auto table = Platform::SystemLocations::current();
    table.shortcutsApp.clear();
    Platform::SystemLocations::install(table);
    Window window(world);
    window.show(SettingsPane::bar);
    world.loop.runPending();
    EXPECT_FALSE(window.find<QPushButton>("addShortcut")) << "a menu of nothing but \"No shortcuts found\"";
    EXPECT_TRUE(window.find<QPushButton>("addShortcutApp"));
    auto* builtins = window.find<QPushButton>("addBuiltin");
    ASSERT_TRUE(builtins);
    EXPECT_FALSE(builtins->menu()->actions().isEmpty());
}

TEST(BarPane, PositionsMoveOneDisplaysBarAndResetAllAsksFirst) {
    World world;
    Window window(world);
    window.show(SettingsPane::bar);
    auto* row = window.find(QString("display:%1").arg(mainDisplay));
    ASSERT_TRUE(row);
    row->findChild<QComboBox*>("edge")->setCurrentIndex(2); // Left
    world.loop.runPending();
    // Only the edge was chosen; the spot is the middle without being set.
    EXPECT_EQ(world.bars->position(mainDisplay), (SnapPosition{BarEdge::left, BarSpot::middle}));
    // The row is looked up again after the edge has changed. The spot's titles follow the edge, so
    // on the left they run from Top to Bottom.
    auto* spot = window.find(QString("display:%1").arg(mainDisplay))->findChild<QComboBox*>("spot");
    EXPECT_EQ(spot->itemText(0), "Top");
    EXPECT_EQ(spot->itemText(2), "Bottom");
    EXPECT_EQ(spot->currentText(), "Middle");

    auto* resetAll = window.find<QPushButton>("resetAll");
    ASSERT_TRUE(resetAll->isEnabled());
    // The answer must be waiting before the click, because the alert is raised and answered while
    // the click is handled. Cancel has to leave the saved position in place, or the second round
    // would have nothing to reset.
    world.alerts.answerNext("Cancel");
    resetAll->click();
    EXPECT_EQ(world.alerts.shown().back().message, "Reset all bar positions?");
    EXPECT_TRUE(world.model->anySavedPosition());
    world.alerts.answerNext("Reset All");
    resetAll->click();
    EXPECT_FALSE(world.model->anySavedPosition());
    // The button is enabled only while a position is saved, so a completed reset disables it.
    EXPECT_FALSE(resetAll->isEnabled());
}

TEST(BarPane, BadgesAndTheStripFollowTheModeAndTheHiding) {
    World world;
    Window window(world);
    window.show(SettingsPane::bar);
    auto* badges = window.find<QCheckBox>("showBadges");
    auto* strip = window.find<QCheckBox>("leaveStrip");
    EXPECT_TRUE(badges->isEnabled());
    EXPECT_FALSE(strip->isEnabled()) << "hiding is off";
    // The model is changed directly, and the check boxes found earlier must follow at once,
    // without the pane being shown again.
    world.model->operatingMode = OperatingMode::strict;
    EXPECT_FALSE(badges->isEnabled());
    world.model->hidingMode = HidingMode::autoHide;
    // The strip depends on hiding alone: it becomes available although Strict Mode, which disables
    // the badges, is still on.
    EXPECT_TRUE(strip->isEnabled());
    world.model->showRecentApps = false;
    EXPECT_FALSE(window.find<QSlider>("recentAppCount")->isEnabled());
    EXPECT_EQ(window.find<QLabel>("iconSizeValue")->text(), "48 pt");
}

} // namespace BarPaneTestFile
