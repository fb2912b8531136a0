#include <gtest/gtest.h>

#include "Settings/PinnedSettingsRules.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PinnedSettingsRulesTestFile {

TEST(PinnedSettingsRules, IsAllowedPick) {
    const std::string home = "/home/ann";
    struct Row {
        const char* path;
        bool want;
    };
    const Row rows[] = {
        {"/Applications/Mail.app", true},
        {"/Applications/Utilities/Terminal.app", true},
        {"/System/Applications/Notes.app", true},
        {"/home/ann/Applications/Own.app", true},
        {"/System/Cryptexes/App/System/Applications/Safari.app", true},
        {"/System/Volumes/Preboot/Cryptexes/App/System/Applications/Safari.app", true},
        {"//Applications//./Mail.app", true},
        {"/Applications/Sub/../Mail.app", true},
        {"/home/ann/Downloads/Mail.app", false},
        {"/Volumes/Disk Image/Mail.app", false},
        {"/Applications", false},
        {"/Applications/", false},
        {"/ApplicationsX/Mail.app", false},
        {"/Applications/Mail.txt", false},
        {"Applications/Mail.app", false},
        // Dot components must not carry a path out of the folder it seems to be in.
        {"/Applications/../tmp/Evil.app", false},
        {"/Applications/./../../home/ann/Downloads/Evil.app", false},
        {"/home/ann/Applications/../Downloads/Evil.app", false},
        {"/System/Applications/../../tmp/Evil.app", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PinnedSettingsRules::isAllowedPick(r.path, home), r.want) << r.path;
    EXPECT_TRUE(PinnedSettingsRules::isAllowedPick("/home/ann/Applications/X.app", "/home/ann/"));
    EXPECT_TRUE(PinnedSettingsRules::isAllowedPick("/Applications/X.app", "/"));
}

} // namespace PinnedSettingsRulesTestFile
