/*
 * Exercises the simulated file system directly: what listings and counts contain, what they
 * refuse, and how removal and trashing treat whole subtrees. Each test builds its own tree on a
 * VirtualClock, so dates are exact values and no real disk is touched. The trash test also depends
 * on the installed SystemLocations, which it sets first and takes out at the end.
 */
#include "Platform/Sim/SimFileSystem.h"

#include "Platform/Clock.h"
#include "Platform/Doubles/VirtualClock.h"
#include "Platform/SystemLocations.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SimFileSystemTestFile {

using namespace Platform;

namespace {

// A refused listing and an empty folder both give an empty vector here, so tests that must tell
// them apart look at the optional itself.
std::vector<std::string> paths(const std::optional<std::vector<FolderEntry>>& entries) {
    std::vector<std::string> out;
    if (entries)
        for (const auto& e : *entries)
            out.push_back(e.path);
    return out;
}

} // namespace

TEST(SimFileSystem, ListsVisibleChildrenInCreationOrderWithTheirDates) {
    VirtualClock clock;
    SimFileSystem fs(clock);
    fs.addFile("/home/ann/Downloads/b.zip", 100.0, 200.0);
    // The clock stands still after this, so clock.now() in the expectations is still the moment
    // a.pdf was added.
    clock.advance(5);
    fs.addFile("/home/ann/Downloads/a.pdf");
    fs.addFile("/home/ann/Downloads/.DS_Store");
    fs.addFolder("/home/ann/Downloads/Photos/");
    fs.addFile("/home/ann/Downloads/Photos/deep.jpg");
    // Its path begins with the text "/home/ann/Downloads" but it is no child of that folder, which
    // a bare prefix match would get wrong.
    fs.addFile("/home/ann/Downloads2/other");

    const auto listed = fs.visibleEntries("/home/ann/Downloads/");
    EXPECT_EQ(paths(listed),
              (std::vector<std::string>{"/home/ann/Downloads/b.zip", "/home/ann/Downloads/a.pdf",
                                        "/home/ann/Downloads/Photos"}));
    ASSERT_TRUE(listed);
    EXPECT_EQ((*listed)[0], (FolderEntry{"/home/ann/Downloads/b.zip", 100.0, 200.0}));
    EXPECT_EQ((*listed)[1], (FolderEntry{"/home/ann/Downloads/a.pdf", clock.now(), clock.now()}));
    // The count includes the hidden .DS_Store, which the listing leaves out, but not the nested
    // deep.jpg: b.zip, a.pdf, .DS_Store and Photos make 4.
    EXPECT_EQ(fs.entryCount("/home/ann/Downloads"), 4);
    // Downloads and Downloads2 were never added by themselves; adding files created them.
    EXPECT_EQ(fs.entryCount("/home/ann"), 2);
}

TEST(SimFileSystem, MissingDeniedAndPlainFilesCannotBeListed) {
    VirtualClock clock;
    SimFileSystem fs(clock);
    fs.addFile("/data/file");
    fs.addFolder("/data/private");
    fs.addFolder("/data/empty");
    fs.setAccessDenied("/data/private", true);
    for (const char* p : {"/data/missing", "/data/file", "/data/private", ""}) {
        EXPECT_EQ(fs.visibleEntries(p), std::nullopt) << p;
        EXPECT_EQ(fs.entryCount(p), std::nullopt) << p;
    }
    // An empty folder gives a present but empty list, unlike the nullopt of the refusals above.
    ASSERT_TRUE(fs.visibleEntries("/data/empty"));
    EXPECT_TRUE(fs.visibleEntries("/data/empty")->empty());
    fs.setAccessDenied("/data/private", false);
    EXPECT_EQ(fs.entryCount("/data/private"), 0);
}

TEST(SimFileSystem, RemovesWholeSubtreesAndReportsExistence) {
    VirtualClock clock;
    SimFileSystem fs(clock);
    fs.addFile("/t/a/b/c.txt");
    // Removing /t/a must stop at a path separator, or this neighbour would go too.
    fs.addFile("/t/ab");
    EXPECT_TRUE(fs.fileExists("/t/a/b"));
    fs.remove("/t/a");
    EXPECT_FALSE(fs.fileExists("/t/a/b/c.txt"));
    EXPECT_FALSE(fs.fileExists("/t/a"));
    EXPECT_TRUE(fs.fileExists("/t/ab"));
    EXPECT_EQ(paths(fs.visibleEntries("/t")), (std::vector<std::string>{"/t/ab"}));
}

TEST(SimFileSystem, EntriesCanHaveUnreadableDates) {
    VirtualClock clock;
    SimFileSystem fs(clock);
    fs.addFile("/f/x");
    fs.setDatesUnreadable("/f/x", true);
    const auto listed = fs.visibleEntries("/f");
    ASSERT_TRUE(listed && listed->size() == 1);
    EXPECT_EQ(listed->front(), (FolderEntry{"/f/x", std::nullopt, std::nullopt}));
}

TEST(SimFileSystem, MovesEntriesIntoTheTrashFolderUnderFreeNames) {
    auto table = SystemLocations::forHome("/home/ann", "", "/bin/app");
    // moveToTrash takes its destination from this table, so it has to be installed before the
    // first move.
    SystemLocations::install(table);
    VirtualClock clock;
    SimFileSystem fs(clock);
    fs.addFile("/home/ann/a/x.txt", 5.0, 6.0);
    fs.addFile("/home/ann/b/x.txt");
    fs.addFile("/home/ann/Project/inner/deep.txt");

    EXPECT_EQ(fs.moveToTrash("/home/ann/a/x.txt"), table.trashFolder + "/x.txt");
    // The free name is made by adding " 2" after the whole name, extension included.
    EXPECT_EQ(fs.moveToTrash("/home/ann/b/x.txt"), table.trashFolder + "/x.txt 2");
    EXPECT_EQ(fs.moveToTrash("/home/ann/Project"), table.trashFolder + "/Project");
    EXPECT_TRUE(fs.fileExists(table.trashFolder + "/Project/inner/deep.txt"));
    EXPECT_FALSE(fs.fileExists("/home/ann/Project/inner"));
    EXPECT_EQ(fs.entryCount(table.trashFolder), 3);
    EXPECT_EQ(fs.visibleEntries(table.trashFolder)->front(),
              (FolderEntry{table.trashFolder + "/x.txt", 5.0, 6.0}));

    EXPECT_EQ(fs.moveToTrash("/home/ann/missing"), std::nullopt);
    // An item already in the trash is refused, not renamed once more.
    EXPECT_EQ(fs.moveToTrash(table.trashFolder + "/x.txt"), std::nullopt);
    fs.addFile("/home/ann/locked/f");
    fs.setAccessDenied("/home/ann/locked", true);
    EXPECT_EQ(fs.moveToTrash("/home/ann/locked/f"), std::nullopt);
    EXPECT_EQ(fs.displayName("/home/ann/Downloads/"), "Downloads");
    SystemLocations::install(std::nullopt);
}

} // namespace SimFileSystemTestFile
