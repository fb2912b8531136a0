#include "Platform/Posix/PosixFileSystem.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using Platform::PosixFileSystem;

TEST(PosixFileSystem, ListsVisibleEntriesWithDates) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "a.txt", "x");
    TestSupport::writeFile(dir / ".hidden", "x");
    fs::create_directory(dir / "Sub");
    TestSupport::writeFile(dir / "Sub/deep.txt", "x");
    fs::create_symlink(dir / "nowhere", dir / "dangling");

    const auto entries = PosixFileSystem::shared().visibleEntries(dir.path().string());
    ASSERT_TRUE(entries.has_value());
    std::vector<std::string> paths;
    for (const auto& e : *entries) {
        paths.push_back(e.path);
        EXPECT_TRUE(e.added.has_value()) << e.path;
        EXPECT_TRUE(e.modified.has_value()) << e.path;
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{(dir / "Sub").string(), (dir / "a.txt").string(),
                                               (dir / "dangling").string()}));
    EXPECT_EQ(PosixFileSystem::shared().entryCount(dir.path().string()), 4);
}

TEST(PosixFileSystem, FoldersThatCannotBeReadGiveNothing) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "file", "x");
    const auto& fs = PosixFileSystem::shared();
    for (const std::string& p : {(dir / "missing").string(), (dir / "file").string(), std::string()}) {
        EXPECT_EQ(fs.visibleEntries(p), std::nullopt) << p;
        EXPECT_EQ(fs.entryCount(p), std::nullopt) << p;
    }
    EXPECT_EQ(fs.entryCount(dir.path().string()), 1);
}

TEST(PosixFileSystem, ExistenceFollowsLinks) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "file", "x");
    fs::create_symlink(dir / "file", dir / "good");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    const auto& fs = PosixFileSystem::shared();
    EXPECT_TRUE(fs.fileExists((dir / "file").string()));
    EXPECT_TRUE(fs.fileExists(dir.path().string()));
    EXPECT_TRUE(fs.fileExists((dir / "good").string()));
    EXPECT_FALSE(fs.fileExists((dir / "dangling").string()));
    EXPECT_FALSE(fs.fileExists(""));
}
