/*
 * Exercises a file picker's two questions against simulated files: may an entry be enabled while
 * browsing, and may it be the final choice. Folders are enabled so that the user can walk through
 * them, but an app passes both questions only when it lies in an application folder. The
 * locations, given as a home folder or as a full table, set which folders and which extension
 * count. An optional bundle source can still rule out an entry that has the right place and
 * extension. `validate` returns an error, or nothing when the choice is accepted.
 */
#include <gtest/gtest.h>

#include "Platform/Clock.h"
#include "Platform/Doubles/VirtualClock.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Settings/PinnedPickerDelegate.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PinnedPickerDelegateTestFile {

TEST(PinnedPickerDelegate, FoldersOpenAndOnlyAppsOfApplicationsFoldersAreChosen) {
    Platform::VirtualClock clock;
    Platform::SimFileSystem files(clock);
    // Apps here are folders with an .app name, so the picker has to tell them from plain folders
    // such as Docs.
    files.addFolder("/Applications/Mail.app");
    files.addFolder("/home/ann/Applications/Own.app");
    files.addFolder("/home/ann/Downloads/Mail.app");
    files.addFolder("/Volumes/Image/Tool.app");
    files.addFolder("/Volumes/Image/Docs");
    files.addFile("/home/ann/Downloads/notes.txt");
    PinnedPickerDelegate picker("/home/ann", files);

    struct Row {
        const char* path;
        bool enabled;
        bool valid;
    };
    // Three outcomes occur: an accepted app, a folder to browse that is no choice, and an entry
    // refused on both counts. The last path begins with /Applications but resolves to Downloads,
    // so dot components must be resolved before the folder is compared.
    const Row rows[] = {
        {"/Applications/Mail.app", true, true},
        {"/Applications/Mail.app/", true, true},
        {"/home/ann/Applications/Own.app", true, true},
        {"/home/ann/Downloads/Mail.app", false, false},
        {"/Volumes/Image/Tool.app", false, false},
        {"/Volumes/Image/Docs", true, false},
        {"/home/ann/Downloads", true, false},
        {"/home/ann/Downloads/notes.txt", false, false},
        {"/Applications/../home/ann/Downloads/Mail.app", false, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(picker.shouldEnable(r.path), r.enabled) << r.path;
        // An empty result means accepted, hence the negation.
        EXPECT_EQ(!picker.validate(r.path).has_value(), r.valid) << r.path;
    }
    EXPECT_EQ(picker.validate("/Volumes/Image/Tool.app"),
              (PinnedPickerDelegate::Error{"com.tavrelin.app", 1,
                                           "Please choose an app from an Applications folder."}));
}

TEST(PinnedPickerDelegate, DesktopEntriesOfTheTablesApplicationFoldersAreChosen) {
    Platform::VirtualClock clock;
    Platform::SimFileSystem files(clock);
    files.addFolder("/usr/share/applications");
    files.addFile("/usr/share/applications/org.xfce.mousepad.desktop");
    files.addFile("/usr/share/applications/kde4/viewer.desktop");
    files.addFile("/home/ann/.local/share/applications/mine.desktop");
    files.addFile("/home/ann/Downloads/tool.desktop");
    files.addFolder("/Applications/Mail.app");
    // A desktop whose apps are desktop entries in the XDG folders.
    Platform::SystemLocations places = Platform::SystemLocations::forHome("/home/ann", "", "");
    // /Applications is not in this table, and the extension below is .desktop, so Mail.app counts
    // as a plain folder: enabled, but no valid choice.
    places.applicationFolders = {"/home/ann/.local/share/applications", "/usr/local/share/applications",
                                 "/usr/share/applications"};
    places.mainApplicationFolder = "/usr/share/applications";
    places.appBundleExtension = ".desktop";
    const PinnedPickerDelegate picker(places, files);
    struct Row {
        const char* path;
        bool enabled;
        bool valid;
    };
    // An entry in a subfolder such as kde4 is accepted too. The last path climbs three levels from
    // /usr/share/applications to the root and ends in Downloads, which is not in the table.
    const Row rows[] = {
        {"/usr/share/applications/org.xfce.mousepad.desktop", true, true},
        {"/usr/share/applications/kde4/viewer.desktop", true, true},
        {"/home/ann/.local/share/applications/mine.desktop", true, true},
        {"/home/ann/Downloads/tool.desktop", false, false},
        {"/usr/share/applications", true, false},
        {"/Applications/Mail.app", true, false}, // only a folder here
        {"/usr/share/applications/../../../home/ann/Downloads/tool.desktop", false, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(picker.shouldEnable(r.path), r.enabled) << r.path;
        EXPECT_EQ(!picker.validate(r.path).has_value(), r.valid) << r.path;
    }
}

TEST(PinnedPickerDelegate, AnEntryThePlatformCallsNoAppIsNeitherEnabledNorChosen) {
    Platform::VirtualClock clock;
    Platform::SimFileSystem files(clock);
    Platform::Sim::SimAppBundles apps;
    // Three entries of the applications folder: an app, a link and a menu folder.
    files.addFile("/usr/share/applications/org.xfce.mousepad.desktop");
    // Default bundle data counts as an app, as the first two checks below show.
    apps.addBundle("/usr/share/applications/org.xfce.mousepad.desktop", {});
    for (const char* entry :
         {"/usr/share/applications/web.desktop", "/usr/share/applications/games.desktop"}) {
        files.addFile(entry);
        // Folder, extension and bundle identifier are all in order here; isApp alone makes the
        // difference.
        Platform::Sim::SimAppBundles::Bundle notAnApp;
        notAnApp.info = Platform::PlistValue::Dictionary{{"CFBundleIdentifier", Platform::PlistValue("x")}};
        notAnApp.isApp = false;
        apps.addBundle(entry, notAnApp);
    }
    Platform::SystemLocations places = Platform::SystemLocations::forHome("/home/ann", "", "");
    places.applicationFolders = {"/usr/share/applications"};
    places.appBundleExtension = ".desktop";
    const PinnedPickerDelegate picker(places, files, &apps);
    EXPECT_TRUE(picker.shouldEnable("/usr/share/applications/org.xfce.mousepad.desktop"));
    EXPECT_FALSE(picker.validate("/usr/share/applications/org.xfce.mousepad.desktop"));
    for (const char* entry :
         {"/usr/share/applications/web.desktop", "/usr/share/applications/games.desktop"}) {
        EXPECT_FALSE(picker.shouldEnable(entry)) << entry;
        // The error is the same one as for an app in the wrong folder, so callers see one message
        // for both.
        EXPECT_EQ(picker.validate(entry),
                  (PinnedPickerDelegate::Error{"com.tavrelin.app", 1,
                                               "Please choose an app from an Applications folder."}))
            << entry;
    }
}

} // namespace PinnedPickerDelegateTestFile
