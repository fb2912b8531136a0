/*
 * Tests how a built-in menu identifier becomes a title and an app path, or nothing when the app is
 * absent. Most cases answer the existence question with a lambda, so no app has to be installed;
 * one case uses the real file system with scratch folders. App paths come from the process-wide
 * SystemLocations table, which is why the case that replaces it must also put it back.
 */
#include "Engine/Rules/ShortcutsMenu.h"

#include "Platform/Posix/PosixFileSystem.h"
#include "Platform/SystemLocations.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ShortcutsMenuTestFile {

using Platform::SystemLocations;
using ShortcutsMenu::Entry;

namespace {

// Installs a table whose apps live under a scratch folder and restores the process's table afterwards.
class ScratchLocations {
  public:
    // From here until destruction, code that asks for the current locations sees paths under the
    // given root. Nothing is created on disk; a test makes the folders it wants to exist.
    explicit ScratchLocations(const std::filesystem::path& root) {
        table = SystemLocations::forHome(root.string(), "", (root / "bin/tavrelin").string());
        table.missionControlApp = (root / "Apps/Mission Control.app").string();
        table.launchpadApp = (root / "Apps/Launchpad.app").string();
        table.appsApp = (root / "Apps/Apps.app").string();
        table.screenshotApp = (root / "Apps/Utilities/Screenshot.app").string();
        table.systemSettingsApp = (root / "Apps/System Settings.app").string();
        SystemLocations::install(table);
    }
    // Runs on every way out of the test, including a failed assertion, so later tests in the same
    // process do not inherit the scratch paths.
    ~ScratchLocations() { SystemLocations::install(std::nullopt); }
    SystemLocations table;
};

} // namespace

TEST(ShortcutsMenu, ResolvesBuiltinsByWhichAppsExist) {
    // Expected paths are read from the table in force, so the rows hold whatever locations the
    // process uses.
    const SystemLocations where = SystemLocations::current();
    struct Row {
        const char* name;
        std::string id;
        std::set<std::string> present;
        std::optional<Entry> want;
    };
    // Stands for a system with every checked app in place. The app's own path is left out, so its
    // settings row shows that it needs no such entry.
    const std::set<std::string> all = {where.missionControlApp, where.launchpadApp, where.appsApp,
                                       where.screenshotApp, where.systemSettingsApp};
    const Row rows[] = {
        {"mission control present", "missionControl", all, Entry{"Mission Control", where.missionControlApp}},
        {"mission control missing", "missionControl", {}, std::nullopt},
        {"launchpad preferred over apps", "launchpad", all, Entry{"Launchpad", where.launchpadApp}},
        {"apps when launchpad is gone", "launchpad", {where.appsApp}, Entry{"Apps", where.appsApp}},
        {"neither launcher", "launchpad", {where.screenshotApp}, std::nullopt},
        {"screenshot", "screenshot", {where.screenshotApp}, Entry{"Screenshot", where.screenshotApp}},
        {"screenshot missing", "screenshot", {where.launchpadApp}, std::nullopt},
        {"system settings", "systemSettings", all, Entry{"System Settings", where.systemSettingsApp}},
        {"own settings with nothing present",
         "tavrelinSettings",
         {},
         Entry{"Tavrelin Settings", where.ownAppPath}},
        {"own settings with everything present", "tavrelinSettings", all,
         Entry{"Tavrelin Settings", where.ownAppPath}},
        {"unknown identifier", "dashboard", all, std::nullopt},
        {"identifiers are case-sensitive", "MissionControl", all, std::nullopt},
        {"empty identifier", "", all, std::nullopt},
    };
    for (const auto& r : rows) {
        // An app exists exactly when the row lists its path, so an answer can come only from the
        // row and not from the machine running the test.
        auto exists = [&](const std::string& path) { return r.present.count(path) > 0; };
        EXPECT_EQ(ShortcutsMenu::builtin(r.id, exists), r.want) << r.name;
    }
}

TEST(ShortcutsMenu, TestsOnlyTheAppsItNeeds) {
    const SystemLocations where = SystemLocations::current();
    std::vector<std::string> asked;
    auto exists = [&](const std::string& path) {
        asked.push_back(path);
        // Answering no each time drives the lookup through its whole list of candidates.
        return false;
    };
    ShortcutsMenu::builtin("launchpad", exists);
    // The order matters as well as the set: Launchpad is asked for first, and Apps only because
    // Launchpad was missing.
    EXPECT_EQ(asked, (std::vector<std::string>{where.launchpadApp, where.appsApp}));
    asked.clear();
    ShortcutsMenu::builtin("tavrelinSettings", exists);
    // The settings entry leads to the running app itself, so no existence check is made.
    EXPECT_TRUE(asked.empty());
}

TEST(ShortcutsMenu, ChecksAppsOnTheRealFileSystem) {
    TestSupport::TempDir dir;
    // Declared after the temporary folder, so the table is restored before the folder is deleted.
    ScratchLocations where(dir.path());
    // Only Apps and Screenshot are created. Launchpad's absence forces the fallback to Apps, and
    // Mission Control's absence gives no entry.
    std::filesystem::create_directories(where.table.appsApp);
    std::filesystem::create_directories(where.table.screenshotApp);
    const auto& fs = Platform::PosixFileSystem::shared();

    EXPECT_EQ(ShortcutsMenu::builtin("launchpad", fs), (Entry{"Apps", where.table.appsApp}));
    EXPECT_EQ(ShortcutsMenu::builtin("screenshot", fs), (Entry{"Screenshot", where.table.screenshotApp}));
    EXPECT_EQ(ShortcutsMenu::builtin("missionControl", fs), std::nullopt);
    EXPECT_EQ(ShortcutsMenu::builtin("tavrelinSettings", fs),
              (Entry{"Tavrelin Settings", dir.path().string() + "/bin/tavrelin"}));
}

TEST(ShortcutsMenu, NoExistenceTestMeansNoApp) {
    // An empty test function is accepted and means that no app can be confirmed. The settings
    // entry still resolves because it never asks.
    EXPECT_EQ(ShortcutsMenu::builtin("screenshot", ShortcutsMenu::ExistsTest{}), std::nullopt);
    EXPECT_TRUE(ShortcutsMenu::builtin("tavrelinSettings", ShortcutsMenu::ExistsTest{}).has_value());
}

} // namespace ShortcutsMenuTestFile
