/*
 * Drives the autostart entry through its whole life on a real disk: written, read back, switched
 * off, repaired and removed, each time in a temporary config folder. A test makes a small
 * executable, builds an XdgAutostartLoginItems from the config folder and the program's path, and
 * compares status() with the entry file itself. Operations that can fail return an optional error
 * text, so std::nullopt means success. The static helpers for quoting, the config folder and the
 * program's path are checked apart from any entry.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Platform/Posix/XdgAutostartLoginItems.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace XdgAutostartLoginItemsTestFile {

using Platform::LoginItemStatus;
using Platform::Posix::XdgAutostartLoginItems;

namespace {

/// An executable file of our own at `path`.
void makeAutostartProgram(const std::filesystem::path& path) {
    TestSupport::writeFile(path, "#!/bin/true\n");
    ::chmod(path.c_str(), 0755);
}

} // namespace

TEST(XdgAutostartLoginItems, WrittenAndRemovedInARealConfigFolder) {
    TestSupport::TempDir dir;
    const auto program = dir / "bin" / "tavrelin";
    makeAutostartProgram(program);
    // Building the object writes nothing: the status below is still notRegistered, and the entry
    // appears only with setEnabled(true).
    XdgAutostartLoginItems items(dir / "config", program.string());
    const auto entry = dir / "config" / "autostart" / "tavrelin.desktop";
    EXPECT_EQ(items.entryFile(), entry);
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);

    EXPECT_EQ(items.setEnabled(true), std::nullopt);
    ASSERT_TRUE(std::filesystem::exists(entry));
    // The text is copied out here because the entry is removed further down.
    const std::string text = TestSupport::readFile(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"" + program.string() + "\"\n"), std::string::npos);
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    // Nothing but the entry is left in the folder (no temporary file).
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(entry.parent_path()))
        ++files;
    // Files are counted rather than looked up by name, so a leftover fails the test whatever it is
    // called.
    EXPECT_EQ(files, 1);

    EXPECT_EQ(items.setEnabled(false), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(items.setEnabled(false), std::nullopt); // nothing to remove is no failure
}

TEST(XdgAutostartLoginItems, EntrySwitchedOffByTheDesktopReadsAsOff) {
    TestSupport::TempDir dir;
    const auto program = dir / "tavrelin";
    makeAutostartProgram(program);
    XdgAutostartLoginItems items(dir.path(), program.string());
    // The entry exists but carries Hidden=true, so status() must go by what the file says and not
    // by its presence. Enabling then has to replace this text, as an entry left as it was would
    // still read as off.
    TestSupport::writeFile(items.entryFile(), "[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n");
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(items.setEnabled(true), std::nullopt);
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
}

TEST(XdgAutostartLoginItems, PathsWithQuotesSpacesAndFieldCodesStayOneArgument) {
    // Two layers of escaping meet here. Inside the quoted argument a quote, dollar, backtick or
    // backslash gets a backslash before it, and then each backslash is doubled as the entry's
    // string value requires. So a"b becomes a\"b and then a\\"b, and a single backslash ends up as
    // four. A percent sign is doubled instead, which keeps %f from being read as a field code.
    const std::pair<const char*, const char*> rows[] = {
        {"/opt/My Apps/tavrelin", R"("/opt/My Apps/tavrelin")"}, {"/opt/a\"b/t", R"("/opt/a\\"b/t")"},
        {"/opt/$HOME/`x`/t", R"("/opt/\\$HOME/\\`x\\`/t")"},     {"/opt/100%/t %f", R"("/opt/100%%/t %%f")"},
        {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
    };
    for (const auto& [path, exec] : rows)
        EXPECT_EQ(XdgAutostartLoginItems::execArgument(path), exec) << path;
    // An entry is made of lines, so a path with a line break gets no text at all rather than a
    // broken entry.
    EXPECT_EQ(XdgAutostartLoginItems::entryText("/opt/line\nbreak"), std::nullopt);
}

TEST(XdgAutostartLoginItems, FailuresAreReportedNotHidden) {
    TestSupport::TempDir dir;
    const auto program = dir / "tavrelin";
    makeAutostartProgram(program);
    // The autostart folder cannot be made: a file stands where it should be.
    TestSupport::writeFile(dir / "config" / "autostart", "not a folder");
    XdgAutostartLoginItems blocked(dir / "config", program.string());
    const auto error = blocked.setEnabled(true);
    ASSERT_TRUE(error.has_value());
    // The message must name the folder that stood in the way, not just say that something failed.
    EXPECT_NE(error->find("autostart"), std::string::npos);

    // The program at "gone" was never made. Enabling must then fail and leave no entry behind that
    // would start nothing at login.
    XdgAutostartLoginItems missing(dir / "other", (dir / "gone").string());
    EXPECT_EQ(missing.status(), LoginItemStatus::notFound);
    EXPECT_TRUE(missing.setEnabled(true).has_value());
    EXPECT_FALSE(std::filesystem::exists(missing.entryFile()));
}

TEST(XdgAutostartLoginItems, DefaultConfigHomeFollowsTheEnvironment) {
    // The value is copied into a string because the pointer from getenv may no longer hold once
    // setenv changes the variable.
    const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", "/tmp/some-config", 1);
    EXPECT_EQ(XdgAutostartLoginItems::defaultConfigHome(), std::filesystem::path("/tmp/some-config"));
    setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored
    EXPECT_EQ(XdgAutostartLoginItems::defaultConfigHome(),
              std::filesystem::path(std::getenv("HOME")) / ".config");
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    EXPECT_FALSE(XdgAutostartLoginItems::runningExecutable().empty());
}

TEST(XdgAutostartLoginItems, TheProgramIsTheOneALaterStartRuns) {
    TestSupport::TempDir dir;
    // The expected paths are compared as strings with resolved ones, so the root is resolved too,
    // in case the temporary folder is itself reached through a link.
    const auto root = std::filesystem::canonical(dir.path());
    makeAutostartProgram(root / "build" / "tavrelin");
    // This file really bears the suffix in its name, while build holds no file called "tavrelin
    // (deleted)". That difference on disk is what separates the first row below from the odd one.
    makeAutostartProgram(root / "odd" / "tavrelin (deleted)");
    std::filesystem::create_directory_symlink(root / "build", root / "linked");
    const std::string build = (root / "build" / "tavrelin").string();
    const std::pair<std::string, std::string> rows[] = {
        // Rebuilt while it runs: the kernel names the old file, the new one stands at its path.
        {build + " (deleted)", build},
        {(root / "build" / ".." / "build" / "tavrelin").string(), build},
        {(root / "linked" / "tavrelin").string(), build},
        // A program whose own name ends so is not one that was replaced.
        {(root / "odd" / "tavrelin (deleted)").string(), (root / "odd" / "tavrelin (deleted)").string()},
        {"tavrelin", ""},
        {"", ""},
    };
    for (const auto& [linked, want] : rows)
        EXPECT_EQ(XdgAutostartLoginItems::nextProgram(linked), want) << linked;
}

TEST(XdgAutostartLoginItems, AsItStartsAnEntryThatIsOnIsPointedAtThisProgram) {
    TestSupport::TempDir dir;
    const auto program = dir / "installed" / "tavrelin";
    const auto other = dir / "build" / "tavrelin";
    makeAutostartProgram(program);
    makeAutostartProgram(other);
    // entryText gives nullopt for a path it cannot write, such as one with a line break. The paths
    // here are plain, so the result is dereferenced directly.
    const auto entryOf = [](const std::filesystem::path& p) { return *XdgAutostartLoginItems::entryText(p); };
    struct Row {
        const char* name;
        std::optional<std::string> before; // the entry as the session finds it
        std::optional<std::string> after;
    };
    // This entry names the other program on purpose: if a switched-off entry were repaired as
    // well, its text would change and the row would fail.
    const std::string off =
        "[Desktop Entry]\nType=Application\nExec=\"" + other.string() + "\"\nHidden=true\n";
    const Row rows[] = {
        {"written by a copy in a build folder", entryOf(other), entryOf(program)},
        {"its program gone", entryOf(dir / "gone" / "tavrelin"), entryOf(program)},
        {"already this program", entryOf(program), entryOf(program)},
        {"switched off", off, off},
        {"none", std::nullopt, std::nullopt},
    };
    for (const auto& r : rows) {
        XdgAutostartLoginItems items(dir / "config", program.string());
        // The rows share one config folder, so the entry left by the row before is cleared first.
        // Removing a file that is not there is no error.
        std::filesystem::remove(items.entryFile());
        if (r.before) TestSupport::writeFile(items.entryFile(), *r.before);
        // Zeroed because stat fails in the row without an entry and then leaves nothing to rely
        // on. That row ends before the value is used.
        struct stat was {};
        ::stat(items.entryFile().c_str(), &was);
        // Having nothing to do, as with an entry that is off or absent, also counts as success.
        EXPECT_EQ(items.followThisProgram(), std::nullopt) << r.name;
        EXPECT_EQ(std::filesystem::exists(items.entryFile()), r.after.has_value()) << r.name;
        if (!r.after) continue;
        EXPECT_EQ(TestSupport::readFile(items.entryFile()), *r.after) << r.name;
        struct stat now {};
        ::stat(items.entryFile().c_str(), &now);
        // An entry that was right is not written again.
        if (r.before == r.after) {
            // Equal text cannot tell an untouched entry from one replaced by a file with the same
            // content. A new file moved over the old one would have another inode number, as both
            // exist at the same moment.
            EXPECT_EQ(now.st_ino, was.st_ino) << r.name;
        }
    }
}

} // namespace XdgAutostartLoginItemsTestFile
