/*
 * Covers what a trash icon needs: the number of items in the folder, that number as text in the
 * user's locale, and a picture for the full or empty state. Counting runs on real temporary
 * folders, formatting on Qt's default locale, and the pictures on simulated icons with known
 * colours.
 */
#include "Engine/Rules/TrashState.h"

#include "Platform/Posix/PosixFileSystem.h"
#include "Platform/Sim/SimSystemIcons.h"
#include "TestSupport.h"

#include <QLocale>
#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace TrashStateTestFile {

namespace fs = std::filesystem;

TEST(TrashState, CountsItemsOfARealFolderLeavingOutTheMetadataFile) {
    struct Row {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        int want;
    };
    const Row rows[] = {
        {"empty", {}, {}, 0},
        {"only the metadata file", {".DS_Store"}, {}, 0},
        {"metadata file and two files", {".DS_Store", "a.txt", "b.txt"}, {}, 2},
        {"two files, no metadata file", {"a.txt", "b.txt"}, {}, 2},
        {"folders and hidden items count", {".hidden", "a.txt"}, {"Old Project", "Tool.app"}, 4},
    };
    const auto& fileSystem = Platform::PosixFileSystem::shared();
    for (const auto& r : rows) {
        // A new folder for each row, so files from one row cannot add to the next row's count.
        TestSupport::TempDir trash;
        for (const auto& f : r.files)
            TestSupport::writeFile(trash / f, "x");
        for (const auto& d : r.folders)
            fs::create_directories(trash / d);
        EXPECT_EQ(TrashState::itemCount(fileSystem, trash.path().string()), r.want) << r.name;
        // A trailing slash must not change the result, neither the count nor the leaving out of
        // .DS_Store.
        EXPECT_EQ(TrashState::itemCount(fileSystem, trash.path().string() + "/"), r.want) << r.name;
    }
}

TEST(TrashState, UnreadableTrashCountsAsEmpty) {
    TestSupport::TempDir dir;
    const auto& fileSystem = Platform::PosixFileSystem::shared();
    // A missing folder and a path that is a regular file both give 0, so a caller cannot tell an
    // unreadable trash from an empty one by the count.
    EXPECT_EQ(TrashState::itemCount(fileSystem, (dir / "no-trash").string()), 0);
    TestSupport::writeFile(dir / "file", "x");
    EXPECT_EQ(TrashState::itemCount(fileSystem, (dir / "file").string()), 0);
}

TEST(TrashState, FormatsWithTheLocalesGrouping) {
    struct Row {
        QLocale locale;
        int count;
        std::string want;
    };
    const Row rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 1234, "1,234"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 2, "2"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1234567, "1,234,567"},
        {QLocale(QLocale::German, QLocale::Germany), 1234, "1.234"},
        {QLocale::c(), 1234, "1,234"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0, "0"},
    };
    // A default-constructed QLocale is a copy of the current default. It is taken before the loop
    // because setDefault changes the whole process.
    const QLocale before;
    for (const auto& r : rows) {
        QLocale::setDefault(r.locale);
        // Must not become an ASSERT: that would leave the test at the first mismatch and skip
        // restoring the locale below.
        EXPECT_EQ(TrashState::formatted(r.count), r.want) << r.locale.name().toStdString();
    }
    QLocale::setDefault(before);
}

TEST(TrashState, IconIsAFreshCopyOfTheSystemsTrashPictureOrTheGenericAppIcon) {
    Platform::SimSystemIcons icons;
    const auto full = TrashState::icon(true, icons);
    const auto empty = TrashState::icon(false, icons);
    // Stops here on a null picture, since the next lines read the first pixel through both
    // pointers.
    ASSERT_TRUE(full && empty);
    EXPECT_EQ(full->argb.front(), Platform::SimSystemIcons::trashFullColour);
    EXPECT_EQ(empty->argb.front(), Platform::SimSystemIcons::trashEmptyColour);
    // The first picture is still held, so its address cannot be reused and a different pointer
    // really means a different object.
    EXPECT_NE(TrashState::icon(true, icons), full); // a copy each time, never a shared picture

    icons.remove(Platform::SystemImage::trashFull);
    const auto fallback = TrashState::icon(true, icons);
    ASSERT_TRUE(fallback);
    // Only the full picture was removed, so only that state falls back to the application icon;
    // the empty state keeps its own picture.
    EXPECT_EQ(fallback->argb.front(), Platform::SimSystemIcons::applicationColour);
    EXPECT_EQ(TrashState::icon(false, icons)->argb.front(), Platform::SimSystemIcons::trashEmptyColour);
}

} // namespace TrashStateTestFile
