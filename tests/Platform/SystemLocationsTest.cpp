/*
 * Checks the folder table that SystemLocations builds from a home folder, a data home and a
 * program path, and the choice between that table and an installed one. The first test passes its
 * own values to forHome, so its results do not hang on the machine. The second reads the real
 * environment through current(), installs a table of its own and takes it out again before it
 * ends, because the installed table is shared by whatever calls current() later.
 */
#include "Platform/SystemLocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SystemLocationsTestFile {

using Platform::SystemLocations;

TEST(SystemLocations, FolderPathsFollowHomeAndDataHome) {
    struct Row {
        const char* name;
        std::string home, dataHome;
        std::string downloads, trash;
    };
    const Row rows[] = {
        {"default data home", "/home/ann", "", "/home/ann/Downloads", "/home/ann/.local/share/Trash/files"},
        {"own data home", "/home/ann", "/data/ann", "/home/ann/Downloads", "/data/ann/Trash/files"},
        {"relative data home is ignored", "/home/ann", "data", "/home/ann/Downloads",
         "/home/ann/.local/share/Trash/files"},
        {"trailing slashes dropped", "/home/ann/", "/data/ann/", "/home/ann/Downloads",
         "/data/ann/Trash/files"},
    };
    for (const auto& r : rows) {
        const auto t = SystemLocations::forHome(r.home, r.dataHome, "/opt/tavrelin/bin/tavrelin");
        EXPECT_EQ(t.downloadsFolder, r.downloads) << r.name;
        EXPECT_EQ(t.trashFolder, r.trash) << r.name;
        EXPECT_EQ(t.folderMetadataFileName, ".DS_Store") << r.name;
        EXPECT_EQ(t.ownAppPath, "/opt/tavrelin/bin/tavrelin") << r.name;
        EXPECT_EQ(t.userLibraryFolder, "/home/ann/Library") << r.name;
        // Only membership is checked, so other folders may stand in the list in any order.
        EXPECT_NE(
            std::find(t.applicationFolders.begin(), t.applicationFolders.end(), "/home/ann/Applications"),
            t.applicationFolders.end())
            << r.name;
    }
    // A user whose home is the root: their own folders sit at the top, written without a double slash.
    const auto root = SystemLocations::forHome("/", "", "");
    EXPECT_EQ(root.userLibraryFolder, "/Library");
    EXPECT_NE(std::find(root.applicationFolders.begin(), root.applicationFolders.end(), "/Applications"),
              root.applicationFolders.end());
}

TEST(SystemLocations, CurrentReadsTheEnvironmentUnlessATableIsInstalled) {
    // HOME must be set when the tests run: building a std::string from a null pointer is
    // undefined.
    const std::string home = std::getenv("HOME");
    const char* data = std::getenv("XDG_DATA_HOME");
    const auto fromEnv = SystemLocations::current();
    EXPECT_EQ(fromEnv.homeFolder, home);
    EXPECT_EQ(fromEnv.downloadsFolder, home + "/Downloads");
    // With XDG_DATA_HOME set the trash lies elsewhere, so the default place is checked only
    // without it.
    if (!data) {
        EXPECT_EQ(fromEnv.trashFolder, home + "/.local/share/Trash/files");
    }
    EXPECT_FALSE(fromEnv.ownAppPath.empty());

    auto custom = SystemLocations::forHome("/elsewhere", "", "/x");
    SystemLocations::install(custom);
    EXPECT_EQ(SystemLocations::current(), custom);
    // An empty optional takes the table out, and the next line shows that the environment counts
    // again.
    SystemLocations::install(std::nullopt);
    EXPECT_EQ(SystemLocations::current().homeFolder, home);
}

} // namespace SystemLocationsTestFile
