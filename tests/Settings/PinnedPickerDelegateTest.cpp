#include <gtest/gtest.h>

#include "Platform/Clock.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Settings/PinnedPickerDelegate.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PinnedPickerDelegateTestFile {

TEST(PinnedPickerDelegate, FoldersOpenAndOnlyAppsOfApplicationsFoldersAreChosen) {
    Platform::VirtualClock clock;
    Platform::SimFileSystem files(clock);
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
        EXPECT_EQ(!picker.validate(r.path).has_value(), r.valid) << r.path;
    }
    EXPECT_EQ(picker.validate("/Volumes/Image/Tool.app"),
              (PinnedPickerDelegate::Error{"com.tavrelin.app", 1,
                                           "Please choose an app from an Applications folder."}));
}

} // namespace PinnedPickerDelegateTestFile
