/*
 * Checks how desktop entries are read, named and turned into command lines, and how icons are
 * found by name. DesktopEntries::parse reads one text for a given locale, scan walks folders in
 * order of importance, and execArguments makes the argument list of an entry and its targets.
 * X11AppBundles::readEntry reads a single file and has to agree with scan on id and name. Tests
 * that need files write them to temporary folders, and several point XDG_DATA_HOME there so that
 * the lookups find them.
 */
#include "Platform/X11/DesktopEntry.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "App/AppCommand.h"
#include "Platform/Support/InputLimits.h"
#include "Platform/X11/X11AppBundles.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace DesktopEntryTestFile {

using namespace Platform::X11;

namespace {

// The name, icon and path are filled in because the field codes %c, %i and %k stand for them.
DesktopEntry entryWithExec(const std::string& exec) {
    DesktopEntry e;
    e.name = "Editor";
    e.icon = "editor";
    e.path = "/usr/share/applications/editor.desktop";
    e.exec = exec;
    return e;
}

} // namespace

TEST(DesktopEntry, ParsesTheDesktopEntryGroupOnly) {
    const auto e =
        DesktopEntries::parse("# comment\n[Desktop Entry]\nType=Application\nName=Text Editor\n"
                              "Name[de]=Texteditor\nIcon=accessories-text-editor\n"
                              "Exec=editor --new-window %F\nMimeType=text/plain;x-scheme-handler/edit;\n"
                              "StartupWMClass=Editor\nDBusActivatable=true\n"
                              "[Desktop Action new]\nName=New Window\nExec=other\n");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "Text Editor");
    EXPECT_EQ(e->icon, "accessories-text-editor");
    EXPECT_EQ(e->exec, "editor --new-window %F");
    // The list ends with a semicolon, and no empty type may come of it.
    EXPECT_EQ(e->mimeTypes, (std::vector<std::string>{"text/plain", "x-scheme-handler/edit"}));
    // A scheme is a type with the prefix x-scheme-handler/, so "x-scheme-handler/edit" gives
    // "edit" and text/plain gives nothing.
    EXPECT_EQ(e->urlSchemes(), std::vector<std::string>{"edit"});
    EXPECT_EQ(e->startupWMClass, "Editor");
    EXPECT_TRUE(e->dbusActivatable);
    EXPECT_EQ(e->executableName(), "editor");
    // Without the Desktop Entry group there is no entry at all, even if another group has a Name.
    // The next line shows that the group without a Name is none either.
    EXPECT_FALSE(DesktopEntries::parse("[Other]\nName=x\n"));
    EXPECT_FALSE(DesktopEntries::parse("[Desktop Entry]\nType=Application\n"));
}

TEST(DesktopEntry, ExecBecomesAnArgumentVector) {
    struct Row {
        std::string exec;
        std::vector<std::string> targets;
        // Empty when the line cannot be run, which is not the same as a list without arguments.
        std::optional<std::vector<std::string>> argv;
    };
    // A field code without a target disappears: "editor %f" with none is just "editor". %f and %u
    // take the first target only and %F and %U take them all, so two URLs for "%u %u" give one
    // argument "x:1". In "--file=%f" the target is put inside the argument. %i becomes two
    // arguments, "--icon" and the icon, and %% is a plain percent sign. An open quote or an
    // unknown escape in quotes makes the whole line unusable. Only double quotes quote, so '%u' is
    // still filled in.
    const std::vector<Row> rows{
        {"editor", {}, std::vector<std::string>{"editor"}},
        {"editor %f", {"/tmp/a b.txt"}, std::vector<std::string>{"editor", "/tmp/a b.txt"}},
        {"editor %f", {}, std::vector<std::string>{"editor"}},
        {"editor %F", {"/a", "/b"}, std::vector<std::string>{"editor", "/a", "/b"}},
        {"editor %U --x", {"file:///a"}, std::vector<std::string>{"editor", "file:///a", "--x"}},
        {"editor %u %u", {"x:1", "x:2"}, std::vector<std::string>{"editor", "x:1"}},
        {"editor --file=%f", {"/a"}, std::vector<std::string>{"editor", "--file=/a"}},
        {R"("/opt/My Editor/bin/editor" -t "a \"quoted\" \$word")",
         {},
         std::vector<std::string>{"/opt/My Editor/bin/editor", "-t", R"(a "quoted" $word)"}},
        {"editor %i %c %k 100%%",
         {},
         std::vector<std::string>{"editor", "--icon", "editor", "Editor",
                                  "/usr/share/applications/editor.desktop", "100%"}},
        {"editor %d %n", {}, std::vector<std::string>{"editor"}},
        // Shell syntax stays text: there is no shell to act on it.
        {"editor ; rm -rf ~ | cat",
         {},
         std::vector<std::string>{"editor", ";", "rm", "-rf", "~", "|", "cat"}},
        {"editor \"open", {}, std::nullopt},
        {R"(editor "bad \q escape")", {}, std::nullopt},
        {"", {}, std::nullopt},
        {"%f", {}, std::nullopt},
        // A field code never names the program: that would run the file or URL handed over.
        {"%f", {"/tmp/evil.sh"}, std::nullopt},
        {"%U --x", {"file:///tmp/evil"}, std::nullopt},
        {"/usr/bin/%f", {"x"}, std::nullopt},
        {"%c", {}, std::nullopt},
        {"ed%%it %f", {"/a"}, std::vector<std::string>{"ed%it", "/a"}},
        // Targets stay whole whatever they hold, and quoted field codes stay text.
        {"editor %f",
         {"/tmp/a;b|c `d` $(e) 'f\" g"},
         std::vector<std::string>{"editor", "/tmp/a;b|c `d` $(e) 'f\" g"}},
        {"editor %U", {"x:$(id)", "y: z"}, std::vector<std::string>{"editor", "x:$(id)", "y: z"}},
        {R"(editor "%f" '%u')", {"/a"}, std::vector<std::string>{"editor", "%f", "'/a'"}},
        {R"(sh -c "echo \$HOME \`id\`" %f)",
         {"/a"},
         std::vector<std::string>{"sh", "-c", "echo $HOME `id`", "/a"}},
        // A tab separates arguments as a space does.
        {"editor\tx", {}, std::vector<std::string>{"editor", "x"}},
    };
    // The rows have no names, so the Exec line itself tells which one failed.
    for (const auto& r : rows)
        EXPECT_EQ(DesktopEntries::execArguments(entryWithExec(r.exec), r.targets), r.argv) << r.exec;
}

TEST(DesktopEntry, AFileURLBecomesThePathItNames) {
    struct Row {
        std::string url;
        std::string path;
    };
    // Only file URLs of this machine become paths, with no host or with localhost. "%20" becomes a
    // space, and the two escapes %C3%A9 become the two bytes of one character, in capitals or
    // small letters. In "100%zz" the letters are no hex digits, and "%4" and "%" end too early, so
    // these stay as written. Another host or another scheme leaves the whole URL as it was, its
    // escapes included.
    const std::vector<Row> rows{
        {"file:///home/u/a%20b.txt", "/home/u/a b.txt"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"file:///tmp/%C3%A9t%c3%a9", "/tmp/\xc3\xa9t\xc3\xa9"},
        // Text that is no escape stays as it is; once it ended the program.
        {"file:///tmp/100%zz", "/tmp/100%zz"},
        {"file:///tmp/%4", "/tmp/%4"},
        {"file:///tmp/%", "/tmp/%"},
        // A NUL would cut the argument short: the URL goes as given.
        {"file:///tmp/a%00b", "file:///tmp/a%00b"},
        {"file://otherhost/tmp/x", "file://otherhost/tmp/x"},
        {"https://example.com/a%20b", "https://example.com/a%20b"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DesktopEntries::pathOfURL(r.url), r.path) << r.url;
}

TEST(DesktopEntry, AnEarlierFolderHidesTheSameIdLater) {
    namespace fs = std::filesystem;
    // The process number keeps two runs at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("tavrelin-entries-" + std::to_string(::getpid()));
    fs::create_directories(root / "home/org/example");
    fs::create_directories(root / "system");
    // The id is the path below the scanned folder with dashes for slashes, so
    // org/example/Editor.desktop becomes org-example-Editor. The flat file in the system folder
    // has the same id, though the two paths look different.
    std::ofstream(root / "home/org/example/Editor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Mine\nExec=a\n";
    std::ofstream(root / "system/org-example-Editor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Theirs\nExec=b\n";
    // This file and the next must not show up in the result: one is a link and the other is marked
    // Hidden.
    std::ofstream(root / "system/link.desktop") << "[Desktop Entry]\nType=Link\nName=Site\nURL=x\n";
    std::ofstream(root / "system/gone.desktop")
        << "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n";
    const auto found = DesktopEntries::scan({(root / "home").string(), (root / "system").string()}, "");
    // Four files were written and one entry is left. The size is checked first, because the lines
    // below read element 0.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, "org-example-Editor");
    EXPECT_EQ(found[0].name, "Mine");
    fs::remove_all(root);
}

TEST(DesktopEntry, AnEntryThatIsNoRegularFileOrTooLargeIsPassedOver) {
    namespace fs = std::filesystem;
    TestSupport::TempDir root;
    const auto folder = root / "applications";
    fs::create_directories(folder);
    std::ofstream(folder / "editor.desktop") << "[Desktop Entry]\nType=Application\nName=Editor\nExec=a\n";
    // A FIFO held the scan in its opening; a device, or a file without end, was read until memory ran out.
    ASSERT_EQ(::mkfifo((folder / "fifo.desktop").c_str(), 0600), 0);
    // Following this link leads to a device that gives bytes without end, so the size and the kind
    // of the file have to be judged at its target.
    fs::create_symlink("/dev/zero", folder / "zero.desktop");
    {
        // The block closes the stream, so the whole file is on the disk before the scan begins.
        std::ofstream big(folder / "big.desktop");
        big << "[Desktop Entry]\nType=Application\nName=Big\nExec=b\nComment=";
        // The value alone is as long as the limit, so with the lines before it the file is
        // certainly larger.
        big << std::string(Platform::InputLimits::maxFileBytes, 'x') << "\n";
    }
    const auto found = DesktopEntries::scan({folder.string()}, "");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Editor");
    // A single file can be asked for without a scan, so the same refusal is needed on this path
    // too.
    EXPECT_FALSE(X11AppBundles::readEntry((folder / "fifo.desktop").string()).has_value());
    EXPECT_FALSE(X11AppBundles::readEntry((folder / "zero.desktop").string()).has_value());
}

TEST(DesktopEntry, RelativeDataFoldersAreLeftOut) {
    const std::string home = std::getenv("HOME");
    // A relative data home counts as not set, and the default below the home folder takes its
    // place.
    const TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", "relative/data");
    // Here the relative part is dropped and nothing replaces it: of "share:/opt/share" only
    // /opt/share is left.
    const TestSupport::ScopedEnv dataDirs("XDG_DATA_DIRS", "share:/opt/share");
    // The order matters as well: the user's folder comes first, so its entries hide those of the
    // same id in the others.
    EXPECT_EQ(DesktopEntries::applicationFolders(),
              (std::vector<std::string>{home + "/.local/share/applications", "/opt/share/applications"}));
}

TEST(X11AppBundles, AnEntryAnswersAsAnInformationList) {
    namespace fs = std::filesystem;
    const fs::path file =
        fs::temp_directory_path() / ("tavrelin-viewer-" + std::to_string(::getpid()) + ".desktop");
    std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %U\n"
                           "MimeType=image/png;image/jpeg;x-scheme-handler/http;\n";
    X11AppBundles* none = nullptr;
    (void)none;
    const auto entry = X11AppBundles::readEntry(file.string());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->path, file.string());
    // The file lies in none of the applications folders, so its id is just the file name without
    // the ending.
    EXPECT_EQ(entry->id, file.stem().string());
    // A file that is not a desktop entry gives an empty result, not an entry with empty fields.
    EXPECT_FALSE(X11AppBundles::readEntry("/usr/bin/true"));
    fs::remove(file);
}

TEST(X11AppBundles, OnlyAnApplicationsEntryIsAnApp) {
    namespace fs = std::filesystem;
    const TestSupport::TempDir dir;
    struct Row {
        const char* file;
        const char* text;
        bool app;
    };
    // The middle three rows have the right ending and fail by their content: the wrong Type twice,
    // and Hidden once. The last has the same text as the first, so the name's ending alone decides
    // there.
    const Row rows[] = {
        {"editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n", true},
        {"web.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org/\n", false},
        {"games.desktop", "[Desktop Entry]\nType=Directory\nName=Games\nIcon=applications-games\n", false},
        {"gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\nHidden=true\n", false},
        {"editor.txt", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n", false},
    };
    for (const auto& r : rows) {
        const fs::path file = dir / r.file;
        std::ofstream(file) << r.text;
        EXPECT_EQ(X11AppBundles::isAppEntry(file.string()), r.app) << r.file;
    }
    // A path where no file exists is answered with false as well.
    EXPECT_FALSE(X11AppBundles::isAppEntry((dir / "missing.desktop").string()));
}

TEST(X11AppBundles, AnEntryInAnApplicationsFolderHasTheIdAScanGivesIt) {
    namespace fs = std::filesystem;
    const TestSupport::TempDir dir;
    // Makes the "applications" folder below this one an applications folder of the user. Without
    // it readEntry could not tell where the id begins and would answer "viewer".
    const TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", dir.path().c_str());
    fs::create_directories(dir / "applications/kde4");
    const fs::path file = dir / "applications/kde4/viewer.desktop";
    std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %U\n";
    const auto entry = X11AppBundles::readEntry(file.string());
    ASSERT_TRUE(entry);
    // Counted from the applications folder the file is kde4/viewer.desktop, and the slash becomes
    // a dash.
    EXPECT_EQ(entry->id, "kde4-viewer");
    const auto scanned = DesktopEntries::scan({(dir / "applications").string()}, "");
    ASSERT_EQ(scanned.size(), 1u);
    // An app found by its file and the same app found by a scan are the same only if the ids
    // agree.
    EXPECT_EQ(scanned[0].id, entry->id);
}

TEST(X11AppBundles, AnIconNameNeverReachesOutOfTheIconFolders) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tavrelin-icons-" + std::to_string(::getpid()));
    fs::create_directories(root / "data/icons/hicolor/48x48/apps");
    // Any valid picture will do, as only its being found is checked.
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(0xff336699);
    ASSERT_TRUE(
        picture.save(QString::fromStdString((root / "data/icons/hicolor/48x48/apps/viewer.png").string())));
    // A real picture beside the icons folder, so that a name leading out of it would find
    // something if it were followed.
    ASSERT_TRUE(picture.save(QString::fromStdString((root / "data/outside.png").string())));
    const TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", (root / "data").c_str());
    // Shows that the lookup works with this data folder. Otherwise the refusals below would prove
    // nothing.
    EXPECT_TRUE(X11AppBundles::themedIcon("viewer"));
    // From hicolor/48x48/apps, four steps up lead to the data folder, where outside.png exists.
    // The second name stays within the theme and would lead to the real viewer.png from the
    // hicolor folder, yet it is refused too: a themed name may not hold a path.
    for (const char* name : {"../../../../outside", "48x48/apps/viewer", ".."})
        EXPECT_FALSE(X11AppBundles::themedIcon(name)) << name;
    // A full path names its picture directly, as desktop entries may.
    EXPECT_TRUE(X11AppBundles::themedIcon((root / "data/outside.png").string()));
    fs::remove_all(root);
}

namespace {

/// The groups of a desktop file, by header, each with its key-value lines.
std::map<std::string, std::map<std::string, std::string>> desktopGroups(const std::string& text) {
    // A small reader apart from DesktopEntries::parse, which reads the Desktop Entry group only
    // and so cannot show the action groups.
    std::map<std::string, std::map<std::string, std::string>> groups;
    std::string group;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The length keeps "[]" from opening a group without a name, which would look like no
        // group at all below.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            // Naming the group creates it, so a header with no keys under it is still found.
            groups[group];
        } else if (const auto eq = line.find('='); eq != std::string::npos && !group.empty()) {
            // Split at the first equals sign, so a value may hold more of them. A key given twice
            // keeps its last value, and lines before the first header are dropped.
            groups[group][line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return groups;
}

} // namespace

// Where no status area exists, the status menu's commands are reached from the desktop's launcher
// through our entry's actions; each starts the program with the argument the running one performs.
TEST(DesktopEntry, OurEntryOffersTheStatusMenusCommandsAsActions) {
    // The entry as it lies in the source tree is read, so a change to that file is tested without
    // installing it.
    std::ifstream in(std::string(TAVRELIN_SOURCE_DIR) + "/data/tavrelin.desktop");
    std::stringstream text;
    text << in.rdbuf();
    const auto entry = DesktopEntries::parse(text.str());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Tavrelin");
    EXPECT_EQ(entry->icon, "tavrelin");
    // No targets are passed, as when the app is started from a menu, and the program name must
    // then stand alone.
    EXPECT_EQ(DesktopEntries::execArguments(*entry), (std::vector<std::string>{"tavrelin"}));

    const auto groups = desktopGroups(text.str());
    // The Actions key lists which groups a launcher offers; a group missing from it would not be
    // shown. Reading with at() throws when a group or key is absent, which fails the test instead
    // of adding an empty one.
    EXPECT_EQ(groups.at("Desktop Entry").at("Actions"), "settings;permissions;about;quit;");
    const std::pair<AppCommand, const char*> actions[] = {{AppCommand::settings, "Settings…"},
                                                          {AppCommand::permissions, "Permissions…"},
                                                          {AppCommand::about, "About Tavrelin"},
                                                          {AppCommand::quit, "Quit Tavrelin"}};
    for (const auto& [command, title] : actions) {
        // One name serves twice: it is the end of the action's group header and the entry in the
        // Actions list, so renaming a command means changing the desktop file as well.
        const std::string name = AppCommands::name(command);
        SCOPED_TRACE(name);
        const auto& group = groups.at("Desktop Action " + name);
        EXPECT_EQ(group.at("Name"), title) << "named as the status menu names it";
        // The action borrows the parsed entry with its own Exec line put in, so it goes through
        // the same splitting as any other command.
        DesktopEntry action = *entry;
        action.exec = group.at("Exec");
        const auto argv = DesktopEntries::execArguments(action);
        ASSERT_TRUE(argv);
        // Program and one argument, nothing more. The size is asserted before front() and back()
        // are used.
        ASSERT_EQ(argv->size(), 2u);
        EXPECT_EQ(argv->front(), "tavrelin");
        // Closes the circle: the argument the launcher passes must be read back as the command it
        // was written for. A misspelt argument in the desktop file fails here.
        EXPECT_EQ(AppCommands::fromArguments({argv->back()}), command);
    }
}

TEST(DesktopEntry, ATerminalProgramSaysSo) {
    const auto vim =
        DesktopEntries::parse("[Desktop Entry]\nType=Application\nName=Vim\nExec=vim %F\nTerminal=true\n");
    ASSERT_TRUE(vim);
    EXPECT_TRUE(vim->terminal);
    // Without the key the value has to be false, or ordinary programs would be taken for terminal
    // ones.
    const auto editor =
        DesktopEntries::parse("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n");
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->terminal);
}

TEST(DesktopEntry, TheShortNameLeavesOutWhatKindOfAppItIs) {
    struct Row {
        const char* name;
        const char* genericName;
        const char* want;
    };
    // The generic name is cut from the front or the end of the name, whatever the case of its
    // letters: "file manager PCManFM-Qt" leaves "PCManFM-Qt". A dash left over goes with it, so
    // "Files - GNOME" becomes "GNOME". Dolphin does not contain its generic name and stays whole,
    // as do names without a generic name.
    const Row rows[] = {
        {"File Manager PCManFM", "File Manager", "PCManFM"},
        {"Thunar File Manager", "File Manager", "Thunar"},
        {"file manager PCManFM-Qt", "File Manager", "PCManFM-Qt"},
        {"Files - GNOME", "Files", "GNOME"},
        {"Dolphin", "File Manager", "Dolphin"},
        {"Files", "", "Files"},
        {"File Manager", "File Manager", "File Manager"},                 // nothing else would be left
        {"File Managerial Tool", "File Manager", "File Managerial Tool"}, // not a whole word
        {"Caja", "", "Caja"},
    };
    for (const auto& r : rows) {
        std::string text = std::string("[Desktop Entry]\nType=Application\nName=") + r.name + "\nExec=x\n";
        // With no generic name the line is left out altogether, which is how most entries without
        // one look. Where there is one, a German translation follows it and must not replace it,
        // since no locale is asked for.
        if (*r.genericName)
            text += std::string("GenericName=") + r.genericName + "\nGenericName[de]=Dateimanager\n";
        const auto entry = DesktopEntries::parse(text);
        ASSERT_TRUE(entry) << r.name;
        EXPECT_EQ(entry->genericName, r.genericName) << r.name;
        EXPECT_EQ(entry->shortName(), r.want) << r.name;
    }
}

TEST(DesktopEntry, NamesAreReadInTheUsersLanguage) {
    // Translations may come before or after the untranslated key.
    const std::string text = "[Desktop Entry]\nType=Application\nExec=gucharmap\n"
                             "GenericName[fr]=Outil de caractères\nGenericName=Character Tool\n"
                             "Name=Character Map\nName[fr]=Table de caractères\nName[de]=Zeichentabelle\n"
                             "Name[de_CH]=Zeichentabelle (Schweiz)\nName[sr]=Мапа знакова\n"
                             "Name[sr@latin]=Mapa znakova\nName[sr_ME@latin]=Mapa znakova (ME)\n"
                             "Name[sr_RS]=Мапа знакова (RS)\nName[pt_BR]=Mapa de caracteres\nName[ja]=\n"
                             "Icon[fr]=other-icon\nIcon=accessories-character-map\n";
    struct Row {
        const char* locale;
        const char* name;
        const char* genericName;
    };
    // Keys are tried from the most exact to the least: language with country and modifier,
    // language with country, language with modifier, language alone, then the untranslated key.
    // sr_BA@latin has no key with BA, so Name[sr@latin] is next and wins. For sr_RS@latin the key
    // sr_RS is tried before sr@latin, so the Cyrillic name is found. Each key is looked up on its
    // own: de_CH finds a German name but no German generic name, and takes the English one.
    const Row rows[] = {
        {"", "Character Map", "Character Tool"},
        {"fr", "Table de caractères", "Outil de caractères"},
        {"fr_FR", "Table de caractères", "Outil de caractères"},
        {"fr_CA@euro", "Table de caractères", "Outil de caractères"},
        {"de_CH", "Zeichentabelle (Schweiz)", "Character Tool"},
        {"de_AT", "Zeichentabelle", "Character Tool"},
        {"de_CH@euro", "Zeichentabelle (Schweiz)", "Character Tool"},
        {"sr_ME@latin", "Mapa znakova (ME)", "Character Tool"},
        {"sr_BA@latin", "Mapa znakova", "Character Tool"},
        // The country comes before the modifier.
        {"sr_RS@latin", "Мапа знакова (RS)", "Character Tool"},
        {"sr@latin", "Mapa znakova", "Character Tool"},
        {"sr_RS", "Мапа знакова (RS)", "Character Tool"},
        {"sr", "Мапа знакова", "Character Tool"},
        // A translation for one country is none for the language elsewhere.
        {"pt", "Character Map", "Character Tool"},
        {"pt_PT", "Character Map", "Character Tool"},
        {"pt_BR", "Mapa de caracteres", "Character Tool"},
        // An empty translation is none.
        {"ja_JP", "Character Map", "Character Tool"},
    };
    for (const Row& r : rows) {
        const auto entry = DesktopEntries::parse(text, r.locale);
        ASSERT_TRUE(entry) << r.locale;
        EXPECT_EQ(entry->name, r.name) << r.locale;
        EXPECT_EQ(entry->genericName, r.genericName) << r.locale;
        // The icon stays the same in every language, although the text offers a French one, and
        // offers it first.
        EXPECT_EQ(entry->icon, "accessories-character-map") << r.locale;
    }
    // An entry named only in another language has no name here.
    EXPECT_FALSE(DesktopEntries::parse("[Desktop Entry]\nType=Application\nName[fr]=Table\n", "de_DE"));
    // The same text has a name here, because fr_FR falls back to the French key.
    EXPECT_TRUE(DesktopEntries::parse("[Desktop Entry]\nType=Application\nName[fr]=Table\n", "fr_FR"));
}

TEST(DesktopEntry, TheLanguageIsTheFirstLocaleVariableSetWithoutItsEncoding) {
    struct Row {
        // The values of LC_ALL, LC_MESSAGES and LANG in the order in which they count; null stands
        // for a variable that is not set.
        const char *all, *messages, *lang, *want;
    };
    // An empty value counts as not set, so the search goes on to pt_BR. The encoding between the
    // dot and the at sign is taken out and the modifier stays: "sr_RS.UTF-8@latin" gives
    // "sr_RS@latin". C or POSIX ends the search with an empty result, and a French LANG behind it
    // is not used.
    const Row rows[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", "fr_FR"},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE"},
        {"sr_RS.UTF-8@latin", "de_DE.UTF-8", "fr_FR.UTF-8", "sr_RS@latin"},
        {"", "", "pt_BR", "pt_BR"},
        {nullptr, nullptr, "de_DE@euro", "de_DE@euro"},
        {nullptr, nullptr, "fr", "fr"},
        // The C locale has no language: the untranslated keys.
        {nullptr, nullptr, "C.UTF-8", ""},
        {"C", nullptr, "fr_FR.UTF-8", ""},
        {nullptr, "POSIX", "fr_FR.UTF-8", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    // A null pointer must not be written to a stream as text, so the message shows a dash for it.
    for (const Row& r : rows)
        EXPECT_EQ(DesktopEntries::messagesLocale(r.all, r.messages, r.lang), r.want)
            << (r.all ? r.all : "-") << " " << (r.messages ? r.messages : "-") << " "
            << (r.lang ? r.lang : "-");
}

TEST(X11AppBundles, AnAppIsNamedInTheUsersLanguageWhereverItsNameShows) {
    namespace fs = std::filesystem;
    const TestSupport::TempDir dir;
    const TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", dir.path().c_str());
    fs::create_directories(dir / "applications");
    std::ofstream(dir / "applications/charmap.desktop")
        << "[Desktop Entry]\nType=Application\nName=Character Map\nName[fr]=Table de caractères\n"
           "Exec=gucharmap\n";
    // The file and the folder are read with the same locale, because one app would otherwise have
    // two names depending on how it was found.
    const auto read = X11AppBundles::readEntry((dir / "applications/charmap.desktop").string(), "fr_FR");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Table de caractères");
    const auto scanned = DesktopEntries::scan({(dir / "applications").string()}, "fr_FR");
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0].name, "Table de caractères");
    // The same file without a language gives the plain name, so the French one above came from the
    // locale and not from the order of the lines.
    EXPECT_EQ(DesktopEntries::scan({(dir / "applications").string()}, "")[0].name, "Character Map");
}

TEST(DesktopEntry, OutsizedValuesAreBoundedWhereTheyAreRead) {
    const std::size_t most = DesktopEntries::maxTextBytes;
    // The tested lines come after a valid Name and Exec, so an entry is still made when they hold
    // something else. They repeat keys that already stand above, and the later value is the one
    // that counts.
    const auto read = [](const std::string& lines) {
        return DesktopEntries::parse("[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n" + lines,
                                     "fr_FR");
    };
    // A name is cut, and never inside a character: "é" is two bytes.
    std::string accents;
    // Stops at the first length past the bound, so the text is too long by one or two bytes.
    while (accents.size() <= most)
        accents += "\xC3\xA9";
    for (const char* key : {"Name", "Name[fr]", "GenericName", "GenericName[fr]"}) {
        SCOPED_TRACE(key);
        const auto entry = read(std::string(key) + "=" + accents + "\n");
        ASSERT_TRUE(entry);
        // The plain and the French key both end up in the same field, since the locale is fr_FR,
        // so the start of the key tells which field to read.
        const std::string& value = std::string(key).starts_with("Name") ? entry->name : entry->genericName;
        // The characters take two bytes each, so an odd bound cannot be filled: a bound of 5 would
        // keep two characters, 4 bytes. An even bound is used to the last byte.
        EXPECT_EQ(value.size(), most % 2 ? most - 1 : most);
        EXPECT_EQ(value, accents.substr(0, value.size()));
    }
    // Escapes count as the text they stand for.
    EXPECT_EQ(read("Name=" + std::string(1u << 20, 'W') + "\\s\n")->name, std::string(most, 'W'));
    // The line holds one byte more than the bound, but \s becomes one space and the value then
    // fits exactly. Cutting before the escape is undone would lose the space.
    EXPECT_EQ(read("Name=" + std::string(most - 1, 'W') + "\\s\n")->name, std::string(most - 1, 'W') + " ");

    // Another value past the bound is left out: cut, it would name another icon, program or folder.
    const std::string longest(most, 'x'), tooLong(most + 1, 'x');
    // A value of exactly the bound is kept, and the next line shows that one byte more loses it.
    EXPECT_EQ(read("Icon=" + longest + "\n")->icon, longest);
    EXPECT_EQ(read("Icon=" + tooLong + "\n")->icon, "");
    EXPECT_EQ(read("Icon=" + std::string(1u << 20, 'i') + "\n")->icon, "");
    // The result is empty and not "tool": a value that is too long also puts aside the shorter one
    // given earlier.
    EXPECT_EQ(read("Exec=" + tooLong + "\n")->exec, "");
    EXPECT_EQ(read("TryExec=" + tooLong + "\n")->tryExec, "");
    EXPECT_EQ(read("Path=" + tooLong + "\n")->workingFolder, "");
    EXPECT_EQ(read("StartupWMClass=" + tooLong + "\n")->startupWMClass, "");

    // A type list keeps its first types up to the bound; a type longer than any is left out.
    std::string types;
    // Each type has a number, so the ones kept can be told by their place in the list.
    for (std::size_t i = 0; i < 100'000; ++i)
        types += "a/" + std::to_string(i) + ";";
    const auto many = read("MimeType=" + types + "\n");
    ASSERT_TRUE(many);
    // Asserted before front() and back(), which need a list that is not empty.
    ASSERT_EQ(many->mimeTypes.size(), DesktopEntries::maxMimeTypes);
    EXPECT_EQ(many->mimeTypes.front(), "a/0");
    // The numbers start at 0, so the last type kept has the number of the bound less one. That
    // proves the first types were kept in order, not just as many as allowed.
    EXPECT_EQ(many->mimeTypes.back(), "a/" + std::to_string(DesktopEntries::maxMimeTypes - 1));
    // The prefix "text/" makes it five bytes longer than a type may be.
    const std::string longType = "text/" + std::string(DesktopEntries::maxMimeTypeBytes, 'x');
    // Only the long type goes, and the one behind it is still read, so one bad item does not end
    // the list.
    EXPECT_EQ(read("MimeType=text/plain;" + longType + ";image/png;\n")->mimeTypes,
              (std::vector<std::string>{"text/plain", "image/png"}));
    // Cut to exactly the bound, a type is kept whole.
    const std::string longestType = longType.substr(0, DesktopEntries::maxMimeTypeBytes);
    EXPECT_EQ(read("MimeType=" + longestType + "\n")->mimeTypes, std::vector<std::string>{longestType});
}

} // namespace DesktopEntryTestFile
