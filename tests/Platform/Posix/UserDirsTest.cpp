/*
 * Checks how the text of a user-dirs.dirs file becomes a map from folder key to absolute path. The
 * table test hands strings straight to UserDirs::parse with /home/ann as the home, so it needs no
 * disk. The second test puts a real file into a temporary config folder and goes through
 * UserDirs::read. In both, input that cannot be used gives no entry rather than an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform/Posix/UserDirs.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace UserDirsTestFile {

using namespace Platform::Posix;
using Folders = std::map<std::string, std::string>;

TEST(UserDirs, ReadsTheFoldersAsFileManagersDo) {
    struct Row {
        const char* name;
        std::string text;
        // The whole map is compared, so a key too many fails a row just as a missing one does.
        Folders want;
    };
    // Keys lose their XDG_ prefix and _DIR suffix, so XDG_DIR, with nothing between the two, names
    // no folder. $HOME counts only as a whole word: $HOMEWORK/x is not the home followed by
    // WORK/x. In the last row the open quote costs its own line alone, and MUSIC on the next line
    // is still read.
    const Row rows[] = {
        {"a French desktop, as xdg-user-dirs writes it",
         "# This file is written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n",
         {{"DESKTOP", "/home/ann/Bureau"},
          {"DOWNLOAD", "/home/ann/Téléchargements"},
          {"DOCUMENTS", "/home/ann/Documents"}}},
        {"an absolute folder", "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n", {{"DOWNLOAD", "/srv/downloads"}}},
        {"the home folder itself (a folder turned off)",
         "XDG_DESKTOP_DIR=\"$HOME/\"\n",
         {{"DESKTOP", "/home/ann"}}},
        {"trailing slashes dropped",
         "XDG_DOWNLOAD_DIR=\"$HOME/Downloads//\"\n",
         {{"DOWNLOAD", "/home/ann/Downloads"}}},
        {"escapes undone",
         "XDG_DOWNLOAD_DIR=\"$HOME/Mes \\\"fichiers\\\" \\$1\"\n",
         {{"DOWNLOAD", "/home/ann/Mes \"fichiers\" $1"}}},
        {"a relative folder is no folder", "XDG_DOWNLOAD_DIR=\"Downloads\"\n", {}},
        {"another variable is no folder",
         "XDG_DOWNLOAD_DIR=\"$HOMEWORK/x\"\nXDG_DIR=\"/x\"\nHOME_DIR=\"/x\"\n",
         {}},
        {"the later line wins",
         "XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n",
         {{"DOWNLOAD", "/home/ann/b"}}},
        {"an open quote leaves the line out",
         "XDG_DOWNLOAD_DIR=\"$HOME/a\nXDG_MUSIC_DIR=\"$HOME/Musique\"\n",
         {{"MUSIC", "/home/ann/Musique"}}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(UserDirs::parse(r.text, "/home/ann"), r.want) << r.name;
    // A home at the root names its folders without a double slash.
    EXPECT_EQ(UserDirs::parse("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME\"\n", "/"),
              (Folders{{"DOWNLOAD", "/Downloads"}, {"DESKTOP", "/"}}));
}

TEST(UserDirs, ReadsTheFileInTheConfigFolder) {
    TestSupport::TempDir dir;
    EXPECT_TRUE(UserDirs::read(dir.path().string(), "/home/ann").empty()) << "no file";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before read opens it.
    std::ofstream(dir / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n";
    EXPECT_EQ(UserDirs::read(dir.path().string(), "/home/ann"),
              (Folders{{"DOWNLOAD", "/home/ann/Descargas"}}));
    // The file has to go first, since a folder cannot be made at a path where a file stands.
    std::filesystem::remove(dir / "user-dirs.dirs");
    std::filesystem::create_directory(dir / "user-dirs.dirs");
    EXPECT_TRUE(UserDirs::read(dir.path().string(), "/home/ann").empty()) << "a folder is no file";
}

} // namespace UserDirsTestFile
