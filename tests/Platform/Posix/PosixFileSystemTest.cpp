/*
 * Exercises listing, lookup, existence checks, trashing and display names of PosixFileSystem,
 * mostly on real files in temporary folders. The tests that only read go through the shared
 * instance, while those that trash items make their own. Trashing depends on process-wide
 * locations, so these tests hold a ScratchTrash that points them at a temporary home and takes the
 * setting back at the end. Expected trash paths are built from its two path fields.
 */
#include "Platform/Posix/PosixFileSystem.h"

#include "Platform/SystemLocations.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PosixFileSystemTestFile {

namespace fs = std::filesystem;
using Platform::PosixFileSystem;

TEST(PosixFileSystem, ListsVisibleEntriesWithDates) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "a.txt", "x");
    TestSupport::writeFile(dir / ".hidden", "x");
    fs::create_directory(dir / "Sub");
    TestSupport::writeFile(dir / "Sub/deep.txt", "x");
    // The target never exists. The link is still expected in the listing, with both dates, so an
    // entry must be described without needing its target.
    fs::create_symlink(dir / "nowhere", dir / "dangling");

    const auto entries = PosixFileSystem::shared().visibleEntries(dir.path().string());
    ASSERT_TRUE(entries.has_value());
    std::vector<std::string> paths;
    for (const auto& e : *entries) {
        paths.push_back(e.path);
        EXPECT_TRUE(e.added.has_value()) << e.path;
        EXPECT_TRUE(e.modified.has_value()) << e.path;
    }
    // Sorting makes the comparison independent of listing order. Upper case sorts before lower
    // case, so Sub comes first.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{(dir / "Sub").string(), (dir / "a.txt").string(),
                                               (dir / "dangling").string()}));
    // Counts the hidden file but not what lies deeper: a.txt, .hidden, Sub and dangling make 4,
    // and Sub/deep.txt is left out.
    EXPECT_EQ(PosixFileSystem::shared().entryCount(dir.path().string()), 4);
}

TEST(PosixFileSystem, OneEntryIsDescribedAsTheListingDescribesIt) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "a.txt", "x");
    TestSupport::writeFile(dir / ".hidden", "x");
    fs::create_directory(dir / "Sub");
    TestSupport::writeFile(dir / "Sub/deep.txt", "x");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    const auto& files = PosixFileSystem::shared();
    const std::string folder = dir.path().string();
    const auto all = files.visibleEntries(folder);
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 3u);
    for (const auto& listed : *all) {
        const auto name = fs::path(listed.path).filename().string();
        EXPECT_EQ(files.visibleEntry(folder, name), std::optional(listed)) << name;
        EXPECT_EQ(files.visibleEntry(folder + "/", name), std::optional(listed)) << "a folder with a slash";
    }
    // Only a visible direct child counts: a name that is hidden, absent, empty, a dot entry or
    // contains a slash gives nothing, even though Sub/deep.txt does exist.
    for (const char* name : {".hidden", "missing", "Sub/deep.txt", "../a.txt", "", ".", ".."})
        EXPECT_EQ(files.visibleEntry(folder, name), std::nullopt) << name;
    EXPECT_EQ(files.visibleEntry(folder + "/a.txt", "x"), std::nullopt) << "a file is no folder";
}

TEST(PosixFileSystem, FoldersThatCannotBeReadGiveNothing) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "file", "x");
    const auto& fs = PosixFileSystem::shared();
    // No value is different from an empty folder: a path that cannot be listed must not look like
    // a count of 0.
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
    // A link is judged by its target: good passes and dangling does not, although the link itself
    // exists.
    EXPECT_FALSE(fs.fileExists((dir / "dangling").string()));
    EXPECT_FALSE(fs.fileExists(""));
}

namespace {

// Points the process's Trash at a scratch home for the length of a test.
class ScratchTrash {
  public:
    // The installed table holds for the whole process, so two of these must not overlap: the first
    // one destroyed would take the table from the other.
    explicit ScratchTrash(const fs::path& home) {
        Platform::SystemLocations::install(
            Platform::SystemLocations::forHome(home.string(), "", "/bin/true"));
        files = home / ".local/share/Trash/files";
        info = home / ".local/share/Trash/info";
    }
    // Installing no value takes the scratch table away, also when an ASSERT leaves the test early.
    ~ScratchTrash() { Platform::SystemLocations::install(std::nullopt); }
    fs::path files, info;
};

} // namespace

TEST(PosixFileSystem, MovesItemsToTheTrashWithARecordOfWhereTheyCameFrom) {
    TestSupport::TempDir home;
    // Declared after home, so it is destroyed first and the table is gone before the folder it
    // names.
    ScratchTrash trash(home.path());
    PosixFileSystem fileSystem;
    TestSupport::writeFile(home / "Documents/report 100%.pdf", "pdf");
    TestSupport::writeFile(home / "Other/report 100%.pdf", "second");
    TestSupport::writeFile(home / "Project/notes.txt", "n");

    const auto first = fileSystem.moveToTrash((home / "Documents/report 100%.pdf").string());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, (trash.files / "report 100%.pdf").string());
    EXPECT_FALSE(fs::exists(home / "Documents/report 100%.pdf"));
    EXPECT_EQ(TestSupport::readFile(*first), "pdf");
    const std::string record = TestSupport::readFile(trash.info / "report 100%.pdf.trashinfo");
    EXPECT_EQ(record.rfind("[Trash Info]\nPath=", 0), 0u) << record;
    // The path is percent-encoded: the space becomes %20 and the percent sign itself %25.
    EXPECT_NE(record.find("/Documents/report%20100%25.pdf\n"), std::string::npos) << record;
    EXPECT_NE(record.find("\nDeletionDate=20"), std::string::npos) << record;

    // Same name again: a new name, the first item untouched.
    const auto second = fileSystem.moveToTrash((home / "Other/report 100%.pdf").string());
    ASSERT_TRUE(second.has_value());
    // The number goes before the extension: report 100%.pdf becomes report 100% 2.pdf.
    EXPECT_EQ(*second, (trash.files / "report 100% 2.pdf").string());
    EXPECT_EQ(TestSupport::readFile(*first), "pdf");
    EXPECT_TRUE(fs::exists(trash.info / "report 100% 2.pdf.trashinfo"));

    const auto folder = fileSystem.moveToTrash((home / "Project/").string());
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(TestSupport::readFile(fs::path(*folder) / "notes.txt"), "n");
    EXPECT_EQ(fileSystem.entryCount(trash.files.string()), 3);
}

TEST(PosixFileSystem, RefusesWhatItCannotTrash) {
    TestSupport::TempDir home;
    ScratchTrash trash(home.path());
    PosixFileSystem fileSystem;
    TestSupport::writeFile(home / "a.txt", "a");
    ASSERT_TRUE(fileSystem.moveToTrash((home / "a.txt").string()));
    // Besides missing, relative and empty paths, the root, an item already in the trash and the
    // Trash folder itself are refused.
    for (const std::string& p :
         {(home / "missing").string(), std::string("relative.txt"), std::string("/"), std::string(),
          (trash.files / "a.txt").string(), trash.files.parent_path().string()})
        EXPECT_EQ(fileSystem.moveToTrash(p), std::nullopt) << p;
    EXPECT_TRUE(fs::exists(trash.files / "a.txt"));
    // A failed move leaves no record behind.
    EXPECT_EQ(fileSystem.entryCount(trash.info.string()), 1);
}

TEST(PosixFileSystem, DisplayNameIsTheLastComponent) {
    const auto& fileSystem = PosixFileSystem::shared();
    EXPECT_EQ(fileSystem.displayName("/home/ann/Downloads/"), "Downloads");
    EXPECT_EQ(fileSystem.displayName("/Applications/Mail.app"), "Mail.app");
    // The root has no last component, so it stands for itself.
    EXPECT_EQ(fileSystem.displayName("/"), "/");
}

} // namespace PosixFileSystemTestFile
