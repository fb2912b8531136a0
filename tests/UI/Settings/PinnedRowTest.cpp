/*
 * Checks the rows the settings model shows for the apps pinned on a bar: groups, apps that moved
 * or vanished, which bar is selected, and which picked or dropped paths are let in. Each test
 * builds its own World, takes a model from it, changes the pinned store, the picker or the list of
 * bars, and reads the rows back. Changes made through the store reach the rows by themselves,
 * while a change to the list of bars is followed by reloadPinned().
 */
#include <gtest/gtest.h>

#include "SettingsWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PinnedRowTestFile {

using namespace SettingsWorld;

namespace {

const BarKey mainBar{mainUUID, "first"};

// The path is built from the name by raising its first letter: "notes" pins com.example.notes at
// /Applications/Notes.app. A name must not be empty, because substr(1) throws on an empty string.
void pinAll(World& world, const std::vector<std::string>& names) {
    for (const auto& n : names)
        world.pinned->pin("com.example." + n,
                          "/Applications/" + std::string(1, char(std::toupper(n[0]))) + n.substr(1) + ".app",
                          mainBar);
}

// The store makes the group's id itself, so a test has to read it back. This returns the first one
// it meets, which suits a bar with a single group; an empty string means nothing is grouped.
std::string groupOf(World& world) {
    for (const auto& app : world.pinned->entries(mainBar))
        if (app.group) return *app.group;
    return {};
}

} // namespace

TEST(PinnedRow, AGroupIsAHeaderOverItsMembersAndMovesAsOne) {
    World world;
    auto& m = world.makeModel();
    pinAll(world, {"notes", "mail", "maps", "tool"});
    ASSERT_TRUE(world.pinned->group("com.example.mail", "com.example.notes", mainBar));
    const std::string g = groupOf(world);
    // The "group:" prefix makes the existing group the target, so maps joins mail and notes.
    ASSERT_TRUE(world.pinned->group("com.example.maps", "group:" + g, mainBar));
    world.pinned->renameGroup(g, std::string("Work"));

    const auto& rows = m.pinnedRows();
    // One header, three members, and tool, which stays outside the group.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (PinnedRow{"group:" + g, "Work", true, false, true, true, false}));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(rows[i].isGroupMember) << i;
        EXPECT_FALSE(rows[i].canMoveUp || rows[i].canMoveDown) << i;
    }
    EXPECT_EQ(rows[1].name, "Notes");
    // "com.example.tool" lives outside every Applications folder, yet the store holds it.
    EXPECT_EQ(rows[4].bundleID, "com.example.tool");
    // At the top level there are two items, the group and tool, so tool can move up past the whole
    // group but not down.
    EXPECT_TRUE(rows[4].canMoveUp);
    EXPECT_FALSE(rows[4].canMoveDown);
}

TEST(PinnedRow, AGroupOfOneIsAPlainRow) {
    World world;
    auto& m = world.makeModel();
    pinAll(world, {"notes", "mail"});
    ASSERT_TRUE(world.pinned->group("com.example.mail", "com.example.notes", mainBar));
    // Taking one of two members away must leave neither a header nor a member behind.
    world.pinned->unpin("com.example.mail", mainBar);
    ASSERT_EQ(m.pinnedRows().size(), 1u);
    EXPECT_FALSE(m.pinnedRows()[0].isGroupHeader);
    EXPECT_FALSE(m.pinnedRows()[0].isGroupMember);
}

TEST(PinnedRow, AMovedAppIsFoundByItsBundleIDAndAMissingOneIsMarked) {
    World world;
    auto& m = world.makeModel();
    world.pinned->pin(std::string("com.example.notes"), "/Applications/Old/Notes.app", mainBar);
    world.pinned->pin(std::string("com.example.gone"), "/Applications/Gone.app", mainBar);
    // Notes is installed elsewhere now; the workspace knows it by its bundle id.
    Platform::Sim::SimInstalledApp installed;
    installed.app.bundleID = "com.example.notes";
    installed.app.bundlePath = "/Applications/Notes.app";
    installed.app.name = "Notes";
    // Reload through the store's announcement after the world learned where Notes is.
    world.desk->launchApp(installed.app);
    world.pinned->pin(std::string("com.example.maps"), "/Applications/Maps.app", mainBar);

    const auto& rows = m.pinnedRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].found);
    EXPECT_EQ(rows[0].name, "Notes");
    EXPECT_FALSE(rows[1].found);
    // The name matches the file name in the stored path without its extension.
    EXPECT_EQ(rows[1].name, "Gone");
    EXPECT_TRUE(m.pinnedIcons.count("com.example.notes"));
}

TEST(PinnedRow, TheSelectionFallsBackToTheStartBar) {
    World world;
    auto& m = world.makeModel();
    EXPECT_EQ(m.selectedBarKey(), mainBar);
    const BarKey side{sideUUID, "first"};
    world.pinned->pin(std::string("com.example.maps"), "/Applications/Maps.app", side);
    m.selectedBarKey = side;
    // Each bar has its own list: this one row belongs to the side bar, and the main bar's list is
    // still empty.
    ASSERT_EQ(m.pinnedRows().size(), 1u);
    // Cleared (the window closed): the start bar is chosen again at once, not an empty editor.
    m.selectedBarKey = std::nullopt;
    EXPECT_EQ(m.selectedBarKey(), mainBar);
    EXPECT_TRUE(m.pinnedRows().empty());
    // The chosen bar disappears.
    m.selectedBarKey = side;
    world.bars->choices.choices.pop_back();
    m.reloadPinned();
    EXPECT_EQ(m.selectedBarKey(), mainBar);
    // No bar at all.
    world.bars->choices = {};
    m.reloadPinned();
    EXPECT_FALSE(m.selectedBarKey());
    EXPECT_TRUE(m.pinnedRows().empty());
}

TEST(PinnedRow, PickedAndDroppedAppsArePinnedOnTheSelectedBarOnly) {
    World world;
    auto& m = world.makeModel();
    // The queued answer is handed over whatever the filter says, so the model must check the paths
    // again itself: three paths leave one row.
    world.picker.answers.push_back(
        std::vector<std::string>{"/Applications/Notes.app", "/opt/Tool.app", "/Applications/Notes.app"});
    m.addPinnedApps();
    ASSERT_EQ(world.picker.asked.size(), 1u);
    EXPECT_EQ(world.picker.asked[0].title, "Choose apps to keep in Tavrelin");
    EXPECT_TRUE(world.picker.asked[0].allows("/Applications/Maps.app"));
    EXPECT_FALSE(world.picker.asked[0].allows("/opt/Tool.app"));
    ASSERT_EQ(m.pinnedRows().size(), 1u) << "outside the Applications folders, or twice";
    m.addPinnedAppPaths({"/Applications/Maps.app"});
    EXPECT_EQ(m.pinnedRows().size(), 2u);

    world.bars->choices = {};
    m.reloadPinned();
    m.addPinnedAppPaths({"/Applications/Mail.app"});
    // With no bar selected the drop goes nowhere, and the main bar keeps Notes and Maps.
    EXPECT_TRUE(world.pinned->entries(BarKey{mainUUID, "first"}).size() == 2u);
}

TEST(PinnedRow, APickOutsideTheApplicationsFoldersIsRefusedWithOneMessage) {
    World world;
    auto& m = world.makeModel();
    world.picker.answers.push_back(std::vector<std::string>{"/opt/Tool.app", "/Applications/Notes.app"});
    m.addPinnedApps();
    EXPECT_EQ(world.picker.asked[0].startFolder, "/Applications");
    EXPECT_TRUE(world.picker.asked[0].applicationsOnly);
    EXPECT_EQ(world.picker.asked[0].appExtension, ".app");
    // One refused path does not spoil the pick: Notes is still pinned.
    ASSERT_EQ(m.pinnedRows().size(), 1u);
    ASSERT_EQ(world.alerts.shown().size(), 1u);
    EXPECT_EQ(world.alerts.shown()[0].message, "Please choose an app from an Applications folder.");
    // Dropped, the same: two refused, one message.
    m.addPinnedAppPaths({"/opt/Tool.app", "/home/u/Downloads/Other.app"});
    EXPECT_EQ(world.alerts.shown().size(), 2u);
    // An accepted pick says nothing.
    m.addPinnedAppPaths({"/Applications/Maps.app"});
    EXPECT_EQ(world.alerts.shown().size(), 2u);
    EXPECT_EQ(m.pinnedRows().size(), 2u);
}

} // namespace PinnedRowTestFile
