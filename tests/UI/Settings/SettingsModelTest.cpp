/*
 * Drives the settings model against simulated defaults, bars, picker, alerts and desktop, in both
 * directions: stored values show in the model's fields, and a field that is assigned gets stored
 * and, where it matters to them, passed on to the bars. A test first prepares the stored values or
 * the desktop that the model should find, then calls makeModel(), which loads them. The bars
 * record what they are told in bars->calls, which is cleared before a change is measured. Some
 * work waits for the loop, so runPending() comes before its results are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Support/MemoryDefaults.h"
#include "SettingsWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SettingsModelTestFile {

using namespace SettingsWorld;
using Platform::PlistValue;

TEST(SettingsModel, AnEmptyDomainShowsEveryDefaultAndWritesNothing) {
    // Trust decides the one default here that varies: with nothing stored, the mode is normal when
    // trusted and strict when not.
    for (bool trusted : {true, false}) {
        auto w = world();
        w.accessibilityTrusted = trusted;
        World world(w);
        // Taken before the model exists, so that anything written while it loads shows up as a
        // difference.
        const auto before = world.stored();
        auto& m = world.makeModel();
        EXPECT_TRUE(m.showBarOnMain());
        EXPECT_EQ(m.iconSize(), 48);
        EXPECT_FALSE(m.showMinimized());
        EXPECT_EQ(m.appScope(), SettingsModel::AppScope::normalOnly);
        EXPECT_TRUE(m.onlyRealWindows());
        EXPECT_EQ(m.multiWindowClick(), MultiWindowClick::mostRecent);
        EXPECT_EQ(m.secondClick(), SecondClick::sendBack);
        EXPECT_TRUE(m.glassEffect());
        EXPECT_EQ(m.hidingMode(), HidingMode::off);
        EXPECT_TRUE(m.leaveStrip());
        EXPECT_FALSE(m.fadeUntilHovered());
        EXPECT_TRUE(m.showRecentApps());
        EXPECT_FALSE(m.showDownloads() || m.showTrash() || m.showShortcuts() || m.foldersPerDisplay());
        EXPECT_EQ(m.recentAppCount(), 8);
        EXPECT_TRUE(m.showBadges());
        EXPECT_FALSE(m.toggleShortcut());
        EXPECT_FALSE(m.betaUpdates());
        EXPECT_EQ(m.operatingMode(), trusted ? OperatingMode::normal : OperatingMode::strict) << trusted;
        EXPECT_EQ(m.accessibilityGranted(), trusted);
        EXPECT_EQ(world.stored(), before) << "the refresh wrote to the defaults";
        EXPECT_TRUE(world.bars->calls.empty());
    }
}

TEST(SettingsModel, DamagedStoredValuesShowTheirDefaultsUntilThePersonChangesThem) {
    World world;
    // The damage comes in several kinds: unknown words for the two modes, text where a number or a
    // boolean belongs, a number where a word belongs, and a shortcut whose second part is not a
    // number.
    world.defaults->set("hidingMode", "sideways");
    world.defaults->set("iconSize", "huge");
    world.defaults->set("multiWindowClick", 7);
    world.defaults->set("operatingMode", "turbo");
    world.defaults->set("toggleBarsShortcut", "12:abc");
    world.defaults->set("glassEffect", "yes");
    auto& m = world.makeModel();
    EXPECT_EQ(m.hidingMode(), HidingMode::off);
    EXPECT_EQ(m.iconSize(), 48);
    EXPECT_EQ(m.multiWindowClick(), MultiWindowClick::mostRecent);
    EXPECT_EQ(m.operatingMode(), OperatingMode::normal); // the mode in force: trusted
    EXPECT_FALSE(m.toggleShortcut());
    EXPECT_TRUE(m.glassEffect());
    // A second refresh and a turn of the loop give a write-back its chance to happen. The damaged
    // values must outlast both, because reading never repairs the store.
    m.refresh();
    world.loop.runPending();
    EXPECT_EQ(world.defaults->object("hidingMode"), PlistValue("sideways"));
    EXPECT_EQ(world.defaults->object("iconSize"), PlistValue("huge"));
    EXPECT_EQ(world.defaults->object("toggleBarsShortcut"), PlistValue("12:abc"));
    EXPECT_EQ(world.defaults->object("glassEffect"), PlistValue("yes"));

    m.hidingMode = HidingMode::autoHide;
    EXPECT_EQ(world.defaults->object("hidingMode"), PlistValue("autoHide"));
    EXPECT_EQ(world.defaults->object("iconSize"), PlistValue("huge")) << "only the changed key is written";
}

// One table: each field a pane writes, the key it lands under, the form stored and what the bars are told.
TEST(SettingsModel, EveryChangeIsStoredUnderItsKeyAndReachesTheBars) {
    using M = SettingsModel;
    // The order in calls counts: for glassEffect the bars must hear syncGlass before forcePoll. An
    // empty list, as for betaUpdates, means the bars are not told at all.
    struct Row {
        const char* key;
        std::function<void(M&)> change;
        PlistValue stored;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> poll{"forcePoll"};
    // A key can differ from its field: showBarOnMain is stored as showBarOnDockDisplay, and
    // appScope becomes the boolean normalAppsOnly, false for allWithWindows. The type stored
    // matters too: iconSize is a double, recentAppCount an integer, and the enums are words. Each
    // row changes its field to something other than the default, since assigning the value already
    // held would do nothing.
    const Row rows[] = {
        {"showBarOnDockDisplay", [](M& m) { m.showBarOnMain = false; }, false, poll},
        {"iconSize", [](M& m) { m.iconSize = 56; }, 56.0, poll},
        {"showMinimizedWindows", [](M& m) { m.showMinimized = true; }, true, poll},
        {"normalAppsOnly", [](M& m) { m.appScope = M::AppScope::allWithWindows; }, false, poll},
        {"onlyRealWindows", [](M& m) { m.onlyRealWindows = false; }, false, poll},
        {"multiWindowClick", [](M& m) { m.multiWindowClick = MultiWindowClick::allWindows; }, "allWindows",
         poll},
        {"secondClick", [](M& m) { m.secondClick = SecondClick::minimize; }, "minimize", poll},
        {"glassEffect", [](M& m) { m.glassEffect = false; }, false, {"syncGlass", "forcePoll"}},
        {"hidingMode",
         [](M& m) { m.hidingMode = HidingMode::hideWhenCovered; },
         "hideWhenCovered",
         {"applyBehavior", "forcePoll"}},
        {"leaveStripVisible", [](M& m) { m.leaveStrip = false; }, false, {"applyBehavior", "forcePoll"}},
        {"fadeUntilHovered", [](M& m) { m.fadeUntilHovered = true; }, true, {"applyBehavior", "forcePoll"}},
        {"showRecentApps", [](M& m) { m.showRecentApps = false; }, false, poll},
        {"showDownloads", [](M& m) { m.showDownloads = true; }, true, poll},
        {"showTrash", [](M& m) { m.showTrash = true; }, true, poll},
        {"showShortcuts", [](M& m) { m.showShortcuts = true; }, true, poll},
        {"foldersPerDisplay", [](M& m) { m.foldersPerDisplay = true; }, true, poll},
        {"recentAppCount", [](M& m) { m.recentAppCount = 12; }, int64_t{12}, poll},
        {"showNotificationBadges", [](M& m) { m.showBadges = false; }, false, poll},
        {"toggleBarsShortcut",
         [](M& m) {
             // Stored as the key code, a colon and the modifiers as one number: 2 with control and
             // option combined, 6144, gives "2:6144".
             m.toggleShortcut = KeyCombo{2, KeyCombo::control | KeyCombo::option};
         },
         "2:6144",
         {"applyShortcut"}},
        {"betaUpdates", [](M& m) { m.betaUpdates = true; }, true, {}},
        {"operatingMode",
         [](M& m) { m.operatingMode = OperatingMode::strict; },
         "strict",
         {"operatingModeChanged"}},
    };
    for (const auto& row : rows) {
        // A new World for each row keeps one change from becoming the starting point of the next.
        World world;
        auto& m = world.makeModel();
        world.bars->calls.clear();
        row.change(m);
        // Calls put off to a later turn have to arrive before the lists are compared.
        world.loop.runPending();
        EXPECT_EQ(world.defaults->object(row.key), row.stored) << row.key;
        EXPECT_EQ(world.bars->calls, row.calls) << row.key;

        // Assigning the value the field already holds stores, tells and polls nothing more.
        world.bars->calls.clear();
        // The marker goes into the store behind the model's back. If the repeated assignment wrote
        // again, the marker would be overwritten.
        world.defaults->set(row.key, "untouched");
        row.change(m);
        EXPECT_EQ(world.defaults->object(row.key), PlistValue("untouched")) << row.key;
        EXPECT_TRUE(world.bars->calls.empty()) << row.key;
    }
}

TEST(SettingsModel, SizesAndCountsAreSnappedAndClampedWhenStored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double given;
        PlistValue stored;
    };
    World world;
    auto& m = world.makeModel();
    // Sizes snap to steps of 4 and stay within 32 to 64. 50 lies midway between 48 and 52 and goes
    // up, 49 goes down to 48, 10 is raised to 32, and 100 is cut to 64. NaN cannot be snapped, so
    // the default 48 is stored. The rows share one model, which works because each value differs
    // from the one before and so counts as a change.
    for (const Row& r : {Row{50, 52.0}, Row{49, 48.0}, Row{10, 32.0}, Row{100, 64.0}, Row{nan, 48.0}}) {
        m.iconSize = r.given;
        EXPECT_EQ(world.defaults->object("iconSize"), r.stored) << r.given;
    }
    // NaN was the last size given: the store now holds 48 while the field still holds NaN. Code
    // that needs a usable size must not take the field as it is.
    EXPECT_TRUE(std::isnan(m.iconSize())) << "the field keeps what the view gave it";
    // Counts lose their fraction instead of being rounded, so 7.8 gives 7, and they stay within 3
    // to 15: 2.9 ends at 3 and 20 at 15. Infinity is treated like NaN and gives the default 8, not
    // the upper limit.
    for (const Row& r : {Row{2.9, int64_t{3}}, Row{7.8, int64_t{7}}, Row{20, int64_t{15}},
                         Row{nan, int64_t{8}}, Row{std::numeric_limits<double>::infinity(), int64_t{8}}}) {
        m.recentAppCount = r.given;
        EXPECT_EQ(world.defaults->object("recentAppCount"), r.stored) << r.given;
    }
}

TEST(SettingsModel, StoppedBarsAreToldButNotRebuilt) {
    World world;
    auto& m = world.makeModel();
    world.bars->stopped = true;
    world.bars->calls.clear();
    m.hidingMode = HidingMode::autoHide;
    EXPECT_EQ(world.defaults->object("hidingMode"), PlistValue("autoHide"));
    // The same change gives applyBehavior and then forcePoll while the bars run; stopped, they get
    // the first alone. The value is stored either way.
    EXPECT_EQ(world.bars->calls, std::vector<std::string>{"applyBehavior"});
}

TEST(SettingsModel, AModeThatWasNeverChosenCanBeChosen) {
    auto w = world();
    w.accessibilityTrusted = false;
    World world(w);
    auto& m = world.makeModel();
    int hooks = 0;
    m.onOperatingModeChanged = [&] { ++hooks; };
    ASSERT_EQ(m.operatingMode(), OperatingMode::strict);
    world.bars->calls.clear();
    // The model already shows strict, but only because trust is missing. The choice must still be
    // stored, since a mode that is not stored follows trust and would show normal once trust is
    // given. Comparing with the shown value alone would lose it.
    m.operatingMode = OperatingMode::strict;
    EXPECT_EQ(world.defaults->object("operatingMode"), PlistValue("strict"));
    EXPECT_EQ(world.bars->calls, std::vector<std::string>{"operatingModeChanged"});
    EXPECT_EQ(hooks, 1);
    // Once stored, choosing it again is an ordinary no-op.
    m.operatingMode = OperatingMode::strict;
    EXPECT_EQ(hooks, 1);
}

// The flag is true only when both hold: the mode is normal and the desktop trusts the app.
TEST(SettingsModel, ChoosingAModeSetsAccessibilityFromTheChoiceAndTrust) {
    World world;
    auto& m = world.makeModel();
    ASSERT_TRUE(m.accessibilityGranted());
    m.operatingMode = OperatingMode::strict;
    EXPECT_FALSE(m.accessibilityGranted()) << "strict never uses Accessibility";
    // Trust is withdrawn while strict is in force, so the return to normal has to ask for it again
    // and not bring back the earlier answer.
    world.desk->setAccessibilityTrusted(false);
    m.operatingMode = OperatingMode::normal;
    EXPECT_FALSE(m.accessibilityGranted());
    world.desk->setAccessibilityTrusted(true);
    // The step through strict is needed: normal is already stored, and choosing it again would be
    // a no-op that leaves the flag false.
    m.operatingMode = OperatingMode::strict;
    m.operatingMode = OperatingMode::normal;
    EXPECT_TRUE(m.accessibilityGranted());
}

TEST(SettingsModel, ARefreshAskedForFromInsideTheModeHookRunsOnTheNextTurn) {
    World world;
    auto& m = world.makeModel();
    bool wasLoading = false;
    int depthCheck = 0;
    // The hook runs while the assignment to operatingMode is still under way, so a refresh at once
    // would reload the fields from within that assignment. showTrash serves as the probe:
    // depthCheck becomes 2 if it still reads false after refresh(), 1 if the refresh ran at once,
    // and stays 0 if the hook was never called.
    m.onOperatingModeChanged = [&] {
        world.defaults->set("showTrash", true); // changed elsewhere meanwhile
        m.refresh();
        wasLoading = m.loading;
        depthCheck = m.showTrash() ? 1 : 2;
    };
    m.operatingMode = OperatingMode::strict;
    EXPECT_FALSE(wasLoading);
    EXPECT_EQ(depthCheck, 2) << "the refresh ran inside the field's own observer";
    // The assignment has returned and the refresh is still waiting; it takes a turn of the loop to
    // run it.
    EXPECT_FALSE(m.showTrash());
    world.loop.runPending();
    EXPECT_TRUE(m.showTrash());
    // The late refresh reads the mode back from the store, so it must find the new choice there
    // and not undo it.
    EXPECT_EQ(m.operatingMode(), OperatingMode::strict);
}

TEST(SettingsModel, ARefusedShortcutKeepsTheOneThatWorked) {
    World world;
    auto& m = world.makeModel();
    const KeyCombo working{2, KeyCombo::control | KeyCombo::option};
    const KeyCombo taken{3, KeyCombo::control | KeyCombo::option};
    // The desktop refuses a combination marked this way, so the mark must be set before the
    // shortcut is assigned.
    world.desk->hotKeys().setTakenByOtherApp(taken.keyCode, taken.modifiers, true);
    m.toggleShortcut = working;
    ASSERT_TRUE(world.desk->hotKeys().isRegistered(working.keyCode, working.modifiers));
    EXPECT_FALSE(m.shortcutMessage());

    m.toggleShortcut = taken;
    EXPECT_EQ(m.shortcutMessage(), "macOS did not accept that shortcut. Please choose a different one.");
    // The model puts the field back itself: whoever assigned the refused combination reads the
    // earlier one afterwards. The field, the stored text and the registered hot key must all agree
    // on it.
    EXPECT_EQ(m.toggleShortcut(), working);
    EXPECT_EQ(world.defaults->object("toggleBarsShortcut"), PlistValue(working.encoded()));
    EXPECT_TRUE(world.desk->hotKeys().isRegistered(working.keyCode, working.modifiers));
    EXPECT_FALSE(world.desk->hotKeys().isRegistered(taken.keyCode, taken.modifiers));

    // Without an earlier shortcut a refusal leaves none stored.
    World fresh;
    auto& f = fresh.makeModel();
    fresh.desk->hotKeys().setTakenByOtherApp(taken.keyCode, taken.modifiers, true);
    f.toggleShortcut = taken;
    EXPECT_FALSE(f.toggleShortcut());
    // The key is absent, not stored as an empty value, so the next start finds no shortcut to
    // register.
    EXPECT_TRUE(fresh.defaults->object("toggleBarsShortcut").isAbsent());

    // A later accepted shortcut clears the message.
    m.toggleShortcut = KeyCombo{5, KeyCombo::command | KeyCombo::option};
    // This is the first world's model again, where the refusal had left its message standing.
    EXPECT_FALSE(m.shortcutMessage());
}

TEST(SettingsModel, RecordingPausesTheLiveHotKey) {
    World world;
    auto& m = world.makeModel();
    const KeyCombo combo{2, KeyCombo::control | KeyCombo::option};
    m.toggleShortcut = combo;
    // The live hot key is released while keys are being recorded; otherwise pressing the current
    // combination would set it off. Ending the recording registers it again, although the field
    // was not assigned in between.
    m.shortcutRecording(true);
    EXPECT_FALSE(world.desk->hotKeys().isRegistered(combo.keyCode, combo.modifiers));
    m.shortcutRecording(false);
    EXPECT_TRUE(world.desk->hotKeys().isRegistered(combo.keyCode, combo.modifiers));
}

TEST(SettingsModel, DisplayRowsCarryUniqueNamesAndSavedPositions) {
    auto w = world();
    // The main display already has this name, so three displays end up sharing it. The first keeps
    // the plain name and the later ones are numbered from 2 in display order.
    w.displays[1].name = "Built-in";
    w.displays.push_back(display(3, "CCCCCCCC-0000-0000-0000-000000000003", "Built-in", 2880));
    World world(w);
    world.bars->saved = {"DDDDDDDD-gone"}; // only a display that is not connected
    auto& m = world.makeModel();
    ASSERT_EQ(m.displays().size(), 3u);
    EXPECT_EQ(m.displays()[0].name, "Built-in");
    EXPECT_EQ(m.displays()[1].name, "Built-in (2)");
    EXPECT_EQ(m.displays()[2].name, "Built-in (3)");
    // A position saved for a display that is not connected counts here but belongs to no row,
    // which is why no single row can be reset.
    EXPECT_TRUE(m.anySavedPosition());
    for (const auto& row : m.displays())
        EXPECT_FALSE(row.canReset);
}

TEST(SettingsModel, PositionRowsFollowAPositionChangedOnTheBars) {
    World world;
    auto& m = world.makeModel();
    ASSERT_EQ(m.displays().size(), 2u);
    EXPECT_FALSE(m.displays()[1].canReset);
    // A bar of the side display is dragged to the top right while the window is open.
    const SnapPosition topEnd{BarEdge::top, BarSpot::end};
    // The change comes from the bars and not from the model, and the row follows without a refresh
    // or a turn of the loop.
    world.bars->movedElsewhere(sideDisplay, topEnd);
    EXPECT_EQ(m.displays()[1].position, topEnd);
    EXPECT_TRUE(m.displays()[1].canReset);
    EXPECT_TRUE(m.anySavedPosition());
    // Gone with the model, the observation ends.
    world.model.reset();
    world.bars->movedElsewhere(sideDisplay, SnapPosition{BarEdge::left, BarSpot::start});
    // The predicate accepts anything, so anyOf() is true as soon as a single observer is left. One
    // that outlived the model would be called with nothing behind it.
    EXPECT_FALSE(world.bars->positionObservers.anyOf([](const auto&) { return true; }));
}

TEST(SettingsModel, OnlyTheRealBarsStoresReloadTheRows) {
    World world;
    auto& m = world.makeModel();
    const BarKey key{mainUUID, "first"};
    world.pinned->pin(std::string("com.example.notes"), "/Applications/Notes.app", key);
    ASSERT_EQ(m.pinnedRows().size(), 1u);
    // The sample bars keep stores of their own that post on the same centre.
    auto sampleDefaults = std::make_shared<Platform::MemoryDefaults>("sample");
    PinnedAppsStore sample(sampleDefaults, world.center, std::string("com.tavrelin.app"));
    // Pinned under the same bar key as the real entry, so the key alone cannot tell the two stores
    // apart.
    sample.pin(std::string("com.example.mail"), "/Applications/Mail.app", key);
    EXPECT_EQ(m.pinnedRows().size(), 1u) << "a sample store's post reloaded the rows";
    // A change in the model's own shortcuts store, by contrast, reaches the rows at once.
    world.shortcuts->set({});
    EXPECT_TRUE(m.shortcutRows().empty());
}

TEST(SettingsModel, FolderRowsFollowTheScopeBeingEdited) {
    World world;
    auto& m = world.makeModel();
    world.folders->set({{"/home/u/Documents", std::nullopt}, {"/home/u/Gone", std::nullopt}},
                       FolderScope::shared());
    ASSERT_EQ(m.folderRows().size(), 2u);
    EXPECT_EQ(m.folderRows()[0],
              (SettingsModel::FolderRow{"/home/u/Documents", "Documents", true, false, true}));
    EXPECT_EQ(m.folderRows()[1], (SettingsModel::FolderRow{"/home/u/Gone", "Gone", false, true, false}));

    m.foldersPerDisplay = true;
    // Switching to lists per display also needs a display to edit, and the first one is taken.
    EXPECT_EQ(m.folderDisplayUUID(), mainUUID);
    EXPECT_EQ(m.folderScope(), FolderScope::display(mainUUID));
    EXPECT_EQ(m.folderRows().size(), 2u) << "a display without its own list shows the shared one";

    world.folders->set({{"/home/u/Desktop", std::nullopt}}, FolderScope::display(sideUUID));
    // The side display has a list of its own now, so choosing it replaces the two shared rows with
    // its single one.
    m.folderDisplayUUID = sideUUID;
    ASSERT_EQ(m.folderRows().size(), 1u);
    EXPECT_EQ(m.folderRows()[0].path, "/home/u/Desktop");

    // A display that goes away leaves the editor on the first display.
    world.desk->unplugDisplay(sideDisplay);
    m.refresh();
    world.loop.runPending();
    // If the unplugged display stayed chosen, further edits would go to the list of a display that
    // is not there.
    EXPECT_EQ(m.folderDisplayUUID(), mainUUID);
}

TEST(SettingsModel, ADisplayWithoutUUIDIsChosenByItsNumber) {
    auto w = world();
    w.displays[1].uuid.clear();
    w.displays[1].spacesIdentifier = "Main";
    World world(w);
    auto& m = world.makeModel();
    const auto choices = m.folderDisplayChoices();
    ASSERT_EQ(choices.size(), 2u);
    // Without a UUID the key is made from the display's number, so display 2 becomes "display-2";
    // the name shown stays the same.
    EXPECT_EQ(choices[1], (SettingsModel::DisplayChoice{"display-2", "Studio"}));
}

TEST(SettingsModel, ShortcutRowsAndTheBuiltinsStillOffered) {
    World world;
    auto& m = world.makeModel();
    ASSERT_EQ(m.shortcutRows().size(), 5u) << "nothing stored: the five built-ins";
    EXPECT_EQ(m.shortcutRows()[1].title, "Launchpad");
    EXPECT_TRUE(m.availableBuiltins().empty());

    // A stored empty list is not the same as nothing stored: it shows no rows, while an untouched
    // store shows the five built-ins. With none in use, all five are offered again.
    world.shortcuts->set({});
    EXPECT_TRUE(m.shortcutRows().empty());
    std::vector<std::string> offered;
    for (const auto& b : m.availableBuiltins())
        offered.push_back(b.title);
    EXPECT_EQ(offered, (std::vector<std::string>{"Mission Control", "Launchpad", "Screenshot",
                                                 "System Settings", "Tavrelin Settings"}));

    // The desktop now has Apps.app in place of Launchpad.app. The files are swapped before set(),
    // because set() is what reloads the rows.
    world.desk->fileSystem().remove("/System/Applications/Launchpad.app");
    world.desk->fileSystem().addFolder("/System/Applications/Apps.app");
    world.shortcuts->set({ShortcutEntry::builtin("screenshot"), ShortcutEntry::app("/Applications/Maps.app"),
                          ShortcutEntry::appleShortcut("Morning", "ID-1"), ShortcutEntry::builtin("bogus")});
    const auto& rows = m.shortcutRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (SettingsModel::ShortcutRow{"app:/Applications/Maps.app", "Maps",
                                                   "/Applications/Maps.app", true, true, true}));
    EXPECT_EQ(rows[2].key, "shortcut:ID-1");
    // An id that no built-in has still gets a row, with the id itself as its title, so a stored
    // entry does not vanish without a trace.
    EXPECT_EQ(rows[3],
              (SettingsModel::ShortcutRow{"builtin:bogus", "bogus", "/System/Applications/Shortcuts.app",
                                          false, true, false}));
    // Screenshot is in use and left out, so launchpad comes second after Mission Control. Its id
    // stays the same while its title follows the installed app, so the title must not serve as a
    // key.
    EXPECT_EQ(m.availableBuiltins()[1], (SettingsModel::BuiltinChoice{"launchpad", "Apps"}));
}

TEST(SettingsModel, DownloadsThatCannotBeReadAreReportedAndForgottenWhenHidden) {
    World world;
    world.desk->fileSystem().setAccessDenied("/home/u/Downloads", true);
    world.defaults->set("showDownloads", true);
    auto& m = world.makeModel();
    EXPECT_TRUE(m.downloadsDenied());
    // The folder is still unreadable at this point. The flag is cleared because Downloads is no
    // longer shown, not because access came back.
    m.showDownloads = false;
    EXPECT_FALSE(m.downloadsDenied()) << "cleared at once, without a check";
    EXPECT_FALSE(m.checkingDownloads);
}

TEST(SettingsModel, TheShortcutsListingRunsOnceAtATimeAndAlwaysEnds) {
    using Platform::Sim::SimShortcuts;
    struct Row {
        const char* name;
        SimShortcuts::Mode mode;
        std::size_t want;
    };
    for (const Row& r :
         {Row{"normal", SimShortcuts::Mode::normal, 2}, Row{"failing", SimShortcuts::Mode::failing, 0},
          Row{"hanging", SimShortcuts::Mode::hanging, 0}}) {
        World world;
        SimShortcuts s;
        s.present = true;
        // The second entry has no identifier and still counts, which gives two for the normal run.
        s.list = {{"Morning", std::string("11111111-2222-3333-4444-555555555555")}, {"Plain", std::nullopt}};
        s.mode = r.mode;
        world.desk->toolRunner().setShortcuts(s);
        // Background work is held so that the first listing is still under way when refresh() is
        // called again.
        world.loop.holdBackground(true);
        auto& m = world.makeModel();
        m.refresh();
        EXPECT_TRUE(m.loadingAppleShortcuts) << r.name;
        // The order matters: the held work has to end first, and the loop then hands its result to
        // the model. The failing and the hanging tool must end the loading too, with an empty
        // list.
        world.loop.runBackground();
        world.loop.runPending();
        EXPECT_FALSE(m.loadingAppleShortcuts) << r.name;
        EXPECT_EQ(m.appleShortcuts().size(), r.want) << r.name;
        EXPECT_EQ(world.desk->toolRunner().runs().size(), 1u)
            << r.name << ": the second refresh started another";
    }
}

TEST(SettingsModel, PickedAppsAndFoldersGoToTheirLists) {
    World world;
    auto& m = world.makeModel();
    world.picker.answers.push_back(
        std::vector<std::string>{"/Applications/Maps.app", "/home/u/notes.txt", "/Applications/Maps.app"});
    // Emptied first, or the built-ins shown for an untouched store would be counted along with the
    // pick.
    world.shortcuts->set({});
    m.pickShortcutApp();
    // The text file is no app and Maps was picked twice, so three paths give one row.
    ASSERT_EQ(m.shortcutRows().size(), 1u);
    EXPECT_EQ(m.shortcutRows()[0].key, "app:/Applications/Maps.app");
    EXPECT_TRUE(world.picker.asked.back().applicationsOnly);

    world.picker.answers.push_back(std::nullopt); // cancelled
    m.pickFolders();
    // A cancelled picker answers with no value at all and must leave the list as it was.
    EXPECT_TRUE(m.folderRows().empty());
    m.foldersPerDisplay = true;
    world.picker.answers.push_back(std::vector<std::string>{"/home/u/Documents"});
    m.pickFolders();
    // A display without its own list gives no value here, and value_or() turns that into a count
    // of 0, so the check fails plainly. The pick belongs to the main display, the one being
    // edited, and must not reach the shared list.
    EXPECT_EQ(world.folders->ownList(mainUUID).value_or(std::vector<BarFolder>{}).size(), 1u);
    EXPECT_TRUE(world.folders->sharedList().empty());
}

TEST(SettingsModel, OnlyWhatTheDesktopCallsAnAppIsPinnedOrAddedAsAShortcut) {
    World world;
    // In the applications folder, named and read like an app, but a link: no app of this desktop.
    const std::string notAnApp = "/Applications/Web Link.app";
    world.desk->fileSystem().addFile(notAnApp);
    Platform::Sim::SimAppBundles::Bundle link{
        Platform::PlistValue::Dictionary{{"CFBundleIdentifier", Platform::PlistValue("web-link")}}, {}};
    // This flag is what sets the entry apart. It lies in /Applications, ends in .app and has a
    // bundle identifier, so checks of its path or identifier alone would let it through.
    link.isApp = false;
    world.desk->appBundles().addBundle(notAnApp, link);
    auto& m = world.makeModel();
    world.shortcuts->set({});

    world.picker.answers.push_back(std::vector<std::string>{notAnApp, "/Applications/Maps.app"});
    m.pickShortcutApp();
    ASSERT_EQ(m.shortcutRows().size(), 1u);
    EXPECT_EQ(m.shortcutRows()[0].key, "app:/Applications/Maps.app");

    world.picker.answers.push_back(std::vector<std::string>{notAnApp});
    m.addPinnedApps();
    ASSERT_EQ(world.picker.asked.size(), 2u);
    // The picker's filter and the check made after the pick are separate: the queued answer
    // returns the link although the filter refuses it, and it still must not be pinned.
    EXPECT_FALSE(world.picker.asked.back().allows(notAnApp)) << "the picker does not offer it";
    EXPECT_TRUE(world.picker.asked.back().allows("/Applications/Maps.app"));
    EXPECT_TRUE(m.pinnedRows().empty());
    // Dropped on the pane, the same: refused, and the person is told.
    const auto before = world.alerts.shown().size();
    // Earlier picks may have raised messages of their own, so the count is compared with one taken
    // just before the drop.
    m.addPinnedAppPaths({notAnApp});
    EXPECT_TRUE(m.pinnedRows().empty());
    EXPECT_EQ(world.alerts.shown().size(), before + 1);
}

TEST(SettingsModel, APositionIsResetOnlyWhenConfirmed) {
    auto w = world();
    w.displays[1].name = "Built-in";
    World world(w);
    world.bars->saved = {sideUUID};
    auto& m = world.makeModel();
    ASSERT_TRUE(m.displays()[1].canReset);
    // The answer has to be queued before resetPosition() asks its question.
    world.alerts.answerNext("Cancel");
    m.resetPosition(m.displays()[1]);
    // The question uses the numbered name from the row, since "Built-in" alone would fit both
    // displays.
    EXPECT_EQ(world.alerts.shown().back().message, "Reset the bar position on Built-in (2)?");
    EXPECT_EQ(world.alerts.shown().back().buttons, (std::vector<std::string>{"Reset Position", "Cancel"}));
    EXPECT_TRUE(m.displays()[1].canReset);
    world.alerts.answerNext("Reset Position");
    m.resetPosition(m.displays()[1]);
    EXPECT_FALSE(m.displays()[1].canReset);
    // The side display held the only saved position, so the overall flag goes with it.
    EXPECT_FALSE(m.anySavedPosition());
}

TEST(SettingsModel, TheLoginItemReportsFailuresAndTheStatusReadBack) {
    World world;
    auto& m = world.makeModel();
    world.login.setFailure(std::string("Operation not permitted"));
    m.setOpenAtLogin(true);
    EXPECT_EQ(m.loginError(), "The login item setting could not be changed: Operation not permitted");
    // The switch follows the status read back and not the value asked for, so a failed change
    // leaves it off.
    EXPECT_FALSE(m.openAtLogin());
    world.login.setFailure(std::nullopt);
    m.setOpenAtLogin(true);
    // A change that succeeds also clears the message of the earlier failure.
    EXPECT_FALSE(m.loginError());
    EXPECT_EQ(m.loginStatus(), Platform::LoginItemStatus::enabled);
    // Waiting for the person's approval still counts as opening at login.
    world.login.setReportedStatus(Platform::LoginItemStatus::requiresApproval);
    // The status changed outside the model, so it has to be read again.
    m.refresh();
    EXPECT_TRUE(m.openAtLogin());
}

} // namespace SettingsModelTestFile
