/*
 * Checks folder bookmarks against real directories: each test builds a tree in its own temporary
 * folder and drives one PosixFileSystem. The first test takes its bookmarks, then renames, moves,
 * replaces and deletes the folders, and resolves the same bookmarks again, so they must all be
 * taken before the tree changes. The second feeds in paths and byte strings that must give no
 * value, and ends with isDirectory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Posix/PosixFileSystem.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PosixFileSystemBookmarkTestFile {

namespace fs = std::filesystem;
using Platform::PosixFileSystem;

TEST(PosixFileSystem, BookmarkFindsAFolderThatWasRenamedOrMovedNearby) {
    TestSupport::TempDir dir;
    PosixFileSystem files;
    // Creates the folder and bookmarks it at once. A failed bookmark is reported here and becomes
    // empty bytes, so the test goes on to its other cases.
    const auto make = [&](const std::string& rel) {
        fs::create_directories(dir / rel);
        auto b = files.bookmark((dir / rel).string());
        EXPECT_TRUE(b.has_value()) << rel;
        return b.value_or(std::vector<uint8_t>{});
    };
    const auto renamed = make("Top/Projects");
    const auto intoSibling = make("Top/Notes");
    const auto parentRenamed = make("Top/Old/Deep");
    const auto deleted = make("Top/Gone");
    fs::create_directories(dir / "Top/Archive");
    fs::create_directories(dir / "Top/Replaced");
    const auto replaced = files.bookmark((dir / "Top/Replaced").string()).value();

    EXPECT_EQ(files.resolveBookmark(renamed), (dir / "Top/Projects").string()); // still in place

    // A rename within one file system keeps the folder's inode and changes only its path.
    fs::rename(dir / "Top/Projects", dir / "Top/Work");
    fs::rename(dir / "Top/Notes", dir / "Top/Archive/Notes");
    fs::rename(dir / "Top/Old", dir / "Top/New");
    // Another folder now stands at the old path: the bookmark follows its own folder, not the path.
    fs::rename(dir / "Top/Replaced", dir / "Top/Moved");
    // Made while the original still exists as Moved, so the two folders cannot share an inode.
    fs::create_directories(dir / "Top/Replaced");
    fs::remove(dir / "Top/Gone"); // last, so that no folder made here can reuse its inode

    EXPECT_EQ(files.resolveBookmark(renamed), (dir / "Top/Work").string());
    EXPECT_EQ(files.resolveBookmark(intoSibling), (dir / "Top/Archive/Notes").string());
    EXPECT_EQ(files.resolveBookmark(parentRenamed), (dir / "Top/New/Deep").string());
    EXPECT_EQ(files.resolveBookmark(deleted), std::nullopt);
    EXPECT_EQ(files.resolveBookmark(replaced), (dir / "Top/Moved").string());
}

TEST(PosixFileSystem, BookmarkOfNothingAndDamagedBookmarks) {
    TestSupport::TempDir dir;
    PosixFileSystem files;
    EXPECT_FALSE(files.bookmark((dir / "missing").string()).has_value());
    EXPECT_FALSE(files.bookmark("relative/path").has_value());
    // The later rows each break one part of the text form: x where the others have a number, an
    // empty path, a relative path, and two numbers instead of three.
    const std::string garbage[] = {"",
                                   "hello",
                                   "tavrelin-bookmark-1\nx\n1\n/tmp",
                                   "tavrelin-bookmark-1\n1\n2\n3\n",
                                   "tavrelin-bookmark-1\n1\n2\n3\nrelative",
                                   "tavrelin-bookmark-1\n1\n2\n/no-birth-time"};
    for (const auto& g : garbage)
        EXPECT_FALSE(files.resolveBookmark(std::vector<uint8_t>(g.begin(), g.end())).has_value()) << g;
    EXPECT_TRUE(files.isDirectory(dir.path().string()));
    TestSupport::writeFile(dir / "file.txt", "x");
    EXPECT_FALSE(files.isDirectory((dir / "file.txt").string()));
    EXPECT_FALSE(files.isDirectory(""));
}

} // namespace PosixFileSystemBookmarkTestFile
