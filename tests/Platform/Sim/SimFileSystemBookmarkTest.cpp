/*
 * Checks that a simulated bookmark stands for an item and not for a path: it resolves to wherever
 * the item is now, and to nothing once the item is removed. The one test changes a single tree
 * step by step, so each expectation depends on the moves and removals above it.
 */
#include <gtest/gtest.h>

#include "Platform/Clock.h"
#include "Platform/Doubles/VirtualClock.h"
#include "Platform/Sim/SimFileSystem.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SimFileSystemBookmarkTestFile {

using Platform::SimFileSystem;

TEST(SimFileSystem, BookmarksFollowMovedEntries) {
    Platform::VirtualClock clock;
    SimFileSystem fs(clock);
    fs.addFolder("/home/ann/Projects/Site");
    fs.addFile("/home/ann/notes.txt");
    const auto projects = fs.bookmark("/home/ann/Projects");
    const auto site = fs.bookmark("/home/ann/Projects/Site");
    const auto notes = fs.bookmark("/home/ann/notes.txt");
    ASSERT_TRUE(projects && site && notes);
    EXPECT_FALSE(fs.bookmark("/home/ann/missing").has_value());

    EXPECT_TRUE(fs.isDirectory("/home/ann/Projects"));
    EXPECT_FALSE(fs.isDirectory("/home/ann/notes.txt"));
    EXPECT_EQ(fs.resolveBookmark(*projects), "/home/ann/Projects");

    // Nothing added /home/ann/Archive, so a move has to succeed without an existing parent for its
    // destination.
    ASSERT_TRUE(fs.move("/home/ann/Projects", "/home/ann/Archive/Work"));
    EXPECT_FALSE(fs.fileExists("/home/ann/Projects"));
    EXPECT_TRUE(fs.isDirectory("/home/ann/Archive/Work/Site"));
    EXPECT_EQ(fs.resolveBookmark(*projects), "/home/ann/Archive/Work");
    EXPECT_EQ(fs.resolveBookmark(*site), "/home/ann/Archive/Work/Site");

    // A new folder at the old path is another item.
    fs.addFolder("/home/ann/Projects");
    EXPECT_EQ(fs.resolveBookmark(*projects), "/home/ann/Archive/Work");

    fs.remove("/home/ann/notes.txt");
    EXPECT_FALSE(fs.resolveBookmark(*notes).has_value());
    EXPECT_FALSE(fs.move("/home/ann/missing", "/x"));
    EXPECT_FALSE(fs.move("/home/ann/Archive", "/home/ann/Projects")); // taken
    // A folder cannot go inside itself; its new parent would be part of what is moved.
    EXPECT_FALSE(fs.move("/home/ann/Archive", "/home/ann/Archive/Inner"));
    // The middle field is not a number, so resolving has to answer nothing instead of throwing.
    const std::string garbage = "sim-bookmark\nnot-a-number\n/x";
    EXPECT_FALSE(fs.resolveBookmark(std::vector<uint8_t>(garbage.begin(), garbage.end())).has_value());
}

} // namespace SimFileSystemBookmarkTestFile
