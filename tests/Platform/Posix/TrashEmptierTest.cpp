/*
 * Runs the trash emptier on a scratch trash and checks both its result and what is left on disk.
 * ScratchTrashFolder lays out the folders for items and metadata, and a folder outside the trash
 * with one file in it. Links lead to that outside folder, and keep.txt still holding its text
 * shows that their targets were left alone. A folder made undeletable stands for an item that
 * fails while the rest goes.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Posix/PosixTrashEmptier.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace TrashEmptierTestFile {

using Platform::TrashEmptyResult;
using Platform::Posix::PosixTrashEmptier;
namespace fs = std::filesystem;

namespace {

struct ScratchTrashFolder {
    TestSupport::TempDir dir;
    // Members are initialised in the order of declaration, so dir has to stay above the paths
    // built from it.
    fs::path files = dir / "Trash" / "files";
    fs::path info = dir / "Trash" / "info";
    fs::path outside = dir / "outside";

    ScratchTrashFolder() {
        fs::create_directories(files);
        fs::create_directories(info);
        fs::create_directories(outside);
        TestSupport::writeFile(outside / "keep.txt", "precious");
    }
    // Writes only the metadata; the item of the same name in files has to be made separately.
    void trashed(const std::string& name) {
        TestSupport::writeFile(info / (name + ".trashinfo"), "[Trash Info]\nPath=/x/" + name + "\n");
    }
    std::vector<std::string> left() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(files))
            names.push_back(e.path().filename().string());
        return names;
    }
};

/// Makes a folder's entries impossible to remove: without write permission, or, for root who
/// ignores permissions, with the immutable flag. False where neither can be had.
bool makeUndeletable(const fs::path& folder, bool on) {
    // Removing an entry needs write permission on the folder that holds it: 0555 withholds it and
    // 0755 gives it back.
    if (::geteuid() != 0) return ::chmod(folder.c_str(), on ? 0555 : 0755) == 0;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes and the others are
    // written back as they were.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

TEST(TrashEmptier, RemovesLinksWithoutTouchingWhatTheyPointAt) {
    ScratchTrashFolder t;
    TestSupport::writeFile(t.files / "note.txt", "x");
    t.trashed("note.txt");
    TestSupport::writeFile(t.files / "project" / "src" / "main.c", "int main;");
    t.trashed("project");
    fs::create_directory_symlink(t.outside, t.files / "folder-link");
    t.trashed("folder-link");
    fs::create_symlink(t.outside / "keep.txt", t.files / "file-link");
    // A link inside a trashed folder leads out as well.
    fs::create_directory_symlink(t.outside, t.files / "project" / "inner-link");

    const TrashEmptyResult r = PosixTrashEmptier(t.files.string()).emptyTrash();
    EXPECT_EQ(r, (TrashEmptyResult{true, {}}));
    EXPECT_TRUE(t.left().empty());
    EXPECT_TRUE(fs::is_empty(t.info)) << "the metadata goes with its items";
    EXPECT_EQ(TestSupport::readFile(t.outside / "keep.txt"), "precious");
}

TEST(TrashEmptier, ReportsAReadOnlyEntryAsFailedAndEmptiesTheRest) {
    ScratchTrashFolder t;
    TestSupport::writeFile(t.files / "locked" / "inside.txt", "x");
    t.trashed("locked");
    TestSupport::writeFile(t.files / "loose.txt", "x");
    t.trashed("loose.txt");
    if (!makeUndeletable(t.files / "locked", true)) GTEST_SKIP() << "cannot make a folder undeletable here";

    const TrashEmptyResult r = PosixTrashEmptier(t.files.string()).emptyTrash();
    // Undone before t goes out of scope, since the folder would resist any later clean-up too.
    makeUndeletable(t.files / "locked", false);
    EXPECT_FALSE(r.done);
    // The failure is reported once, for the top-level item, and not for the inside.txt that held
    // it up.
    EXPECT_EQ(r.failedItems, std::vector<std::string>{(t.files / "locked").string()});
    EXPECT_EQ(t.left(), std::vector<std::string>{"locked"});
    EXPECT_TRUE(fs::exists(t.info / "locked.trashinfo")) << "a kept item keeps its metadata";
    EXPECT_FALSE(fs::exists(t.info / "loose.txt.trashinfo"));
}

TEST(TrashEmptier, NeverFollowsATrashFolderThatIsALink) {
    ScratchTrashFolder t;
    // The link below takes the name of the files folder, so that name has to be freed first.
    fs::remove_all(t.files);
    fs::create_directory_symlink(t.outside, t.files);
    const TrashEmptyResult r = PosixTrashEmptier(t.files.string()).emptyTrash();
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.failedItems, std::vector<std::string>{t.files.string()});
    EXPECT_EQ(TestSupport::readFile(t.outside / "keep.txt"), "precious");
}

TEST(TrashEmptier, NoTrashYetIsAnEmptyTrash) {
    TestSupport::TempDir dir;
    // Neither Trash nor files exists here, which counts as done with no failures.
    EXPECT_EQ(PosixTrashEmptier((dir / "Trash" / "files").string()).emptyTrash(),
              (TrashEmptyResult{true, {}}));
}

} // namespace TrashEmptierTestFile
