/*
 * Checks which application is chosen to open a MIME type and which mimeapps.list files that choice
 * is read from. The first test passes the list texts in directly, next to a made-up set of
 * installed entries. The second sets the XDG variables, compares the resulting paths, then writes
 * one real list and looks the type up without passing any lists. In both, an earlier list counts
 * more than a later one.
 */
#include "Platform/X11/MimeApps.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace MimeAppsTestFile {

using namespace Platform::X11;

namespace {

// The id has no suffix, while the lists name the same entry with one: "thunar" here is
// "thunar.desktop" there. An entry built without types can still be chosen when a list names it.
DesktopEntry mimeEntry(const std::string& id, std::vector<std::string> types = {}) {
    DesktopEntry e;
    e.id = id;
    e.path = "/usr/share/applications/" + id + ".desktop";
    e.type = "Application";
    e.name = id;
    e.mimeTypes = std::move(types);
    return e;
}

} // namespace

TEST(MimeApps, TheDefaultApplicationFollowsTheListsInTheOrderTheyCount) {
    // Order matters here: when no list decides, the first entry naming the type wins. That is
    // Nautilus, and thunar once Nautilus is removed.
    const std::vector<DesktopEntry> installed{
        mimeEntry("org.gnome.Nautilus", {"inode/directory"}),
        mimeEntry("thunar", {"inode/directory", "x-directory/normal"}),
        mimeEntry("pcmanfm", {"inode/directory"}),
        mimeEntry("xterm"),
    };
    struct Row {
        const char* name;
        std::vector<std::string> lists;
        std::optional<std::string> want;
    };
    // In the row with a removal and an addition, pcmanfm is struck out by the first list, so the
    // second list's next name, thunar, wins. It also beats Nautilus, which stands earlier among
    // the installed entries, because an added association counts before the entries' own types.
    const Row rows[] = {
        {"no lists: the first entry that names the type", {}, "org.gnome.Nautilus"},
        {"the user's default wins over the system's",
         {"[Default Applications]\ninode/directory=thunar.desktop\n",
          "[Default Applications]\ninode/directory=pcmanfm.desktop\n"},
         "thunar"},
        {"a default that is not installed gives way to the next one",
         {"[Default Applications]\ninode/directory=gone.desktop;pcmanfm.desktop;\n"},
         "pcmanfm"},
        {"only the type asked for counts",
         {"[Default Applications]\ninode/directoryx=thunar.desktop\ntext/plain=xterm.desktop\n"},
         "org.gnome.Nautilus"},
        {"a key of another group is no default",
         {"[Added Associations]\ninode/directory=pcmanfm.desktop\n"
          "[Other Group]\ninode/directory=thunar.desktop\n"},
         "pcmanfm"},
        {"removed by the user: not picked from the entries",
         {"[Removed Associations]\ninode/directory=org.gnome.Nautilus.desktop\n"},
         "thunar"},
        {"removed by a list that counts more than the one adding it",
         {"[Removed Associations]\ninode/directory=pcmanfm.desktop\n",
          "[Added Associations]\ninode/directory=pcmanfm.desktop;thunar.desktop\n"},
         "thunar"},
        {"comments, blanks and spaces around keys",
         {"# mine\n\n[Default Applications]\n  inode/directory = pcmanfm.desktop \n"},
         "pcmanfm"},
    };
    for (const auto& r : rows) {
        const auto found = MimeApps::defaultApplication("inode/directory", r.lists, installed);
        EXPECT_EQ(found ? std::optional<std::string>(found->id) : std::nullopt, r.want) << r.name;
    }
    EXPECT_FALSE(MimeApps::defaultApplication("inode/directory", {}, {mimeEntry("xterm")}))
        << "nothing opens folders";
}

TEST(MimeApps, ListFilesGoFromTheUsersConfigToTheSystemsData) {
    // Each colon-separated name gives a lower-cased file prefix, tried in this order before the
    // plain mimeapps.list of the same folder.
    const TestSupport::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "XFCE:Mine");
    const TestSupport::ScopedEnv configDirs("XDG_CONFIG_DIRS", "/etc/xdg");
    const TestSupport::ScopedEnv dataDirs("XDG_DATA_DIRS", "/usr/share");
    // Both variables must already be set, as a std::string cannot be built from a null pointer.
    const std::string config = std::getenv("XDG_CONFIG_HOME"), data = std::getenv("XDG_DATA_HOME");
    // Four folders with three file names each make twelve paths; a folder's three names come
    // before the next folder.
    const std::vector<std::string> want{
        config + "/xfce-mimeapps.list",
        config + "/mine-mimeapps.list",
        config + "/mimeapps.list",
        "/etc/xdg/xfce-mimeapps.list",
        "/etc/xdg/mine-mimeapps.list",
        "/etc/xdg/mimeapps.list",
        data + "/applications/xfce-mimeapps.list",
        data + "/applications/mine-mimeapps.list",
        data + "/applications/mimeapps.list",
        "/usr/share/applications/xfce-mimeapps.list",
        "/usr/share/applications/mine-mimeapps.list",
        "/usr/share/applications/mimeapps.list",
    };
    EXPECT_EQ(MimeApps::listFiles(), want);

    // Read from those files: the user's choice in their config folder.
    namespace fs = std::filesystem;
    // An ofstream does not create missing folders, so without this the write below would fail
    // silently.
    fs::create_directories(config);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // lookup.
    std::ofstream(config + "/mimeapps.list") << "[Default Applications]\ninode/directory=thunar.desktop\n";
    // Only the file can lead to thunar: pcmanfm comes first and is the one that names the type.
    const auto found = MimeApps::defaultApplication(
        "inode/directory", {mimeEntry("pcmanfm", {"inode/directory"}), mimeEntry("thunar")});
    // Removed before the assertion, which leaves the test at once on failure and would leave the
    // file behind for other tests.
    fs::remove(config + "/mimeapps.list");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "thunar");
}

} // namespace MimeAppsTestFile
